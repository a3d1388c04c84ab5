/*
 * Rejects a TIFF by the layout its tags declare. CheckTiffLayout looks at the codec, the samples
 * per pixel and the bits per sample, then at the tile size if the picture is tiled. The first
 * check that fails throws through TTiffMemoryFile::Fail, so a normal return means that all of them
 * passed.
 */
#include "pipeline/formats/tiff/TiffLayoutLimits.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <string>

namespace lumora {

namespace {

constexpr uint16_t kMostBitsPerSample = 64;

// Both sizes start at zero, so a tag that cannot be read fails the same way as a tile without
// pixels.
void CheckTiles(TIFF* tiff) {
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &height);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) TTiffMemoryFile::Fail("it declares tiles of " + size + " pixels");
    // Widened to 64 bits before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass
    // the limit.
    if (uint64_t(width) * height > MaxPicturePixels())
        TTiffMemoryFile::Fail("its tiles of " + size + " pixels are larger than the limit of " +
                              std::to_string(MaxPicturePixels()) + " pixels");
}

} // namespace

void CheckTiffLayout(TIFF* tiff) {
    uint16_t compression = COMPRESSION_NONE;
    uint16_t samples = 1;
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    // Checked before anything else: libtiff only finds out while decoding, after it allocated a strip.
    if (!TIFFIsCODECConfigured(compression))
        TTiffMemoryFile::Fail("its compression scheme " + std::to_string(compression) + " is not supported");
    if (samples == 0 || samples > kMostTiffSamplesPerPixel)
        TTiffMemoryFile::Fail("it declares " + std::to_string(samples) + " samples per pixel" +
                              (samples == 0 ? std::string()
                                            : ", more than the " + std::to_string(kMostTiffSamplesPerPixel) +
                                                  " this reader takes"));
    if (bits == 0 || bits > kMostBitsPerSample)
        TTiffMemoryFile::Fail("it declares " + std::to_string(bits) + " bits per sample");
    // libtiff itself refuses strips of no rows.
    if (TIFFIsTiled(tiff)) CheckTiles(tiff);
}

} // namespace lumora
