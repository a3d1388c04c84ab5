#include "pipeline/formats/tiff/TiffRgbaReader.h"

#include "pipeline/formats/tiff/TiffLoader.h"

#include <string>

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
        return TIFFRGBAImageGet(&FImage, bitmap.Pixels().data(), uint32_t(bitmap.Width),
                                uint32_t(bitmap.Height)) != 0;
    }

  private:
    TIFFRGBAImage FImage{};
};

} // namespace

bool TiffRgbaReadsExactly(TIFF* tiff) {
    uint16_t bits = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool logLuv = photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
    const bool shallowUnsigned = bits <= 8 && (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID);
    char reason[1024] = "";
    return (logLuv || shallowUnsigned) && TIFFRGBAImageOK(tiff, reason);
}

TBottomUpBitmap32 ReadTiffThroughRgba(TTiffMemoryFile& file, uint32_t width, uint32_t height) {
    TRgbaConversion conversion(
        file.Handle()); // refuses the kinds libtiff cannot convert before memory is taken
    TBottomUpBitmap32 bitmap = NewTiffBitmap(width, height, 0);
    file.StartPixels();
    file.CheckPixels(conversion.Read(bitmap), "its pixels");
    SwapRedBlue(bitmap.Width, bitmap.Height, bitmap.Pixels().data());
    return bitmap;
}

} // namespace lumora
