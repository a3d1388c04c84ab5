#include "pipeline/formats/TiffLoader.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/TiffMemoryFile.h"
#include "pipeline/formats/TiffStoredData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lumora {

namespace {

// libtiff flips the raster from the picture's orientation to the one asked for, and treats the turned
// orientations (5-8) as their unturned partners. Asking for the stored orientation mirrored top to bottom
// gives the stored picture bottom-up, whatever its orientation; the turn to upright is ours, for every format
// alike.
uint16_t StoredBottomUp(uint16_t orientation) {
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        return ORIENTATION_BOTRIGHT;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        return ORIENTATION_TOPRIGHT;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        return ORIENTATION_TOPLEFT;
    default:
        return ORIENTATION_BOTLEFT;
    }
}

// libtiff's conversion of any kind of TIFF to 8-bit RGBA, ended whatever happens.
class TRgbaConversion {
  public:
    explicit TRgbaConversion(TIFF* tiff) {
        char reason[1024] = "";
        if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&FImage, tiff, 1, reason))
            TTiffMemoryFile::Fail(reason);
    }
    TRgbaConversion(const TRgbaConversion&) = delete;
    TRgbaConversion& operator=(const TRgbaConversion&) = delete;
    ~TRgbaConversion() { TIFFRGBAImageEnd(&FImage); }

    // Fills the raster with the picture as stored, from its bottom row up as our bottom-up bitmap wants;
    // stops at the first error.
    bool Read(TBottomUpBitmap32& bitmap) {
        FImage.req_orientation = StoredBottomUp(FImage.orientation);
        return TIFFRGBAImageGet(&FImage, bitmap.Pixels.data(), uint32_t(bitmap.Width),
                                uint32_t(bitmap.Height)) != 0;
    }

  private:
    TIFFRGBAImage FImage{};
};

} // namespace

void SilenceLibtiffOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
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
    CheckTiffStoredData(file, width, height);
    if (file.HasError()) TTiffMemoryFile::Fail(file.FirstError());

    TRgbaConversion conversion(tiff); // refuses the kinds libtiff cannot convert before memory is taken
    TBottomUpBitmap32 bitmap;
    try {
        bitmap.Pixels.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        TTiffMemoryFile::Fail("there is not enough memory for its " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    }
    bitmap.Width = int(width);
    bitmap.Height = int(height);
    file.CountWarningsAsErrors();
    if (!conversion.Read(bitmap) || file.HasError())
        TTiffMemoryFile::Fail(file.HasError() ? file.FirstError()
                                              : std::string("libtiff could not read its pixels"));
    SwapRedBlue(bitmap.Width, bitmap.Height, bitmap.Pixels.data());
    return bitmap;
}

void AssignBottomUp(TBitmap32& target, const TBottomUpBitmap32& source) {
    target.SetSize(source.Width, source.Height);
    for (int y = 0; y < source.Height; ++y)
        std::memcpy(target.ScanLine(y),
                    source.Pixels.data() + size_t(source.Height - 1 - y) * size_t(source.Width),
                    size_t(source.Width) * sizeof(uint32_t));
}

} // namespace lumora
