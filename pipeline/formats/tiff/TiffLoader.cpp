/*
 * Turns the bytes of a TIFF into a bottom-up bitmap and offers the steps around that.
 * LoadTiffBitmap opens the bytes, checks size, layout and stored data in turn, and only then picks
 * one of two readers for the pixels. AssignBottomUp can afterwards flip the rows and hand them to
 * an ordinary bitmap.
 */
#include "pipeline/formats/tiff/TiffLoader.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/tiff/TiffLayoutLimits.h"
#include "pipeline/formats/tiff/TiffMemoryFile.h"
#include "pipeline/formats/tiff/TiffRgbaReader.h"
#include "pipeline/formats/tiff/TiffSampleReader.h"
#include "pipeline/formats/tiff/TiffStoredData.h"

#include <algorithm>
#include <mutex>

namespace lumora {

void SilenceLibtiffOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels) {
    // A negative size counts as zero, since converting it to size_t directly would give a huge
    // count.
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // For example, 0x11223344 becomes 0x11443322.
        pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

TBottomUpBitmap32 LoadTiffBitmap(std::span<const uint8_t> data, const std::string& displayName) {
    TTiffMemoryFile file(data, displayName);
    TIFF* tiff = file.Handle();
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize(width, height); // libtiff itself refuses a directory without rows or columns
    CheckTiffLayout(tiff);
    CheckTiffStoredData(file, height);
    return TiffRgbaReadsExactly(tiff) ? ReadTiffThroughRgba(file, width, height)
                                      : ReadTiffSamples(file, width, height);
}

void AssignBottomUp(TBitmap32& target, TBottomUpBitmap32&& source) {
    TBitmap32& rows = source.Rows;
    // The middle row of an odd height stays put: of 5 rows, 0 trades with 4 and 1 with 3.
    for (int top = 0, bottom = source.Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rows.ScanLine(top), rows.ScanLine(top) + source.Width, rows.ScanLine(bottom));
    target.SwapPixels(rows);
}

} // namespace lumora
