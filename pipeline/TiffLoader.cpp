/*
 * Loads a TIFF into 32-bit pixels through libtiff and copies such bitmaps into a TBitmap32. The
 * loader checks the size before it allocates, decodes, closes the file and exchanges red and blue.
 * Its rows stay bottom-up until AssignBottomUp reverses them.
 */
#include "pipeline/TiffLoader.h"

#include "pipeline/LumoraError.h"
#include "pipeline/PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <tiffio.h>

namespace lumora {

namespace {

struct TTiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffCloser>;

// libtiff's reports are not passed on: a damaged TIFF loads as far as it can, silently.
void SilenceLibtiff() {
    static std::once_flag once;
    // The handlers are global to the process, so setting them once covers every later load.
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

} // namespace

void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Green and alpha keep their places: 0x80112233 becomes 0x80332211.
        pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

TBottomUpBitmap32 LoadTiffBitmap(const std::string& fileName) {
    SilenceLibtiff();
    TTiffHandle tiff(TIFFOpen(fileName.c_str(), "r"));
    if (!tiff) throw ELumoraError("Unable to open file '" + fileName + "'");

    // TIFFGetField leaves the variable alone when the tag is missing, so the size stays 0 and is
    // rejected below.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);

    TBottomUpBitmap32 bitmap;
    try {
        CheckPictureSize(width, height);
        if (width == 0 || height == 0) throw ELumoraError("the picture has no pixels");
        // Zeroed first, so pixels the decoder never reaches stay 0.
        bitmap.Pixels.assign(size_t(width) * size_t(height), 0);
        bitmap.Width = int(width);
        bitmap.Height = int(height);
    } catch (const ELumoraError& error) {
        throw ELumoraError(std::string("Unable to create TBitmap buffer: ") + error.what());
    } catch (const std::bad_alloc&) {
        throw ELumoraError("Unable to create TBitmap buffer");
    }

    // libtiff's raster starts with the bottom row, as our bitmap does, so the picture comes out upright.
    TIFFReadRGBAImage(tiff.get(), width, height, bitmap.Pixels.data(), 0);
    tiff.reset();
    SwapRedBlue(bitmap.Width, bitmap.Height, bitmap.Pixels.data());
    return bitmap;
}

void AssignBottomUp(TBitmap32& target, const TBottomUpBitmap32& source) {
    target.SetSize(source.Width, source.Height);
    // With a height of 3, target row 0 takes source row 2, and row 2 takes row 0.
    for (int y = 0; y < source.Height; ++y)
        std::memcpy(target.ScanLine(y),
                    source.Pixels.data() + size_t(source.Height - 1 - y) * size_t(source.Width),
                    size_t(source.Width) * sizeof(uint32_t));
}

} // namespace lumora
