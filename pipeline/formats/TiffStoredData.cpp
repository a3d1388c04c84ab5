#include "pipeline/formats/TiffStoredData.h"

#include <string>

namespace lumora {

namespace {

// How many times a codec can shrink the decoded data at most, or 0 when it has no useful bound (ZSTD,
// LZMA and fax codes shrink plain areas almost without limit). PackBits stores 128 bytes in 2; LZW reaches
// about 1400:1 and Deflate 1032:1; a baseline JPEG needs at least 2 bits for each 8 x 8 block.
uint64_t MostShrinking(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_JPEG:
        return 4096;
    default:
        return 0;
    }
}

void CheckStripsWithinData(TIFF* tiff, uint64_t dataSize) {
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        const auto which = [&] {
            return std::string(tiled ? "tile " : "strip ") + std::to_string(i + 1) + " of " +
                   std::to_string(count);
        };
        int failed = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &failed);
        const uint64_t bytes = failed ? 0 : TIFFGetStrileByteCountWithErr(tiff, i, &failed);
        if (failed) TTiffMemoryFile::Fail("the place of " + which() + " cannot be read");
        if (bytes == 0) TTiffMemoryFile::Fail(which() + " holds no data");
        if (offset > dataSize || bytes > dataSize - offset)
            TTiffMemoryFile::Fail("the file is cut short: " + which() + " takes " + std::to_string(bytes) +
                                  " bytes from byte " + std::to_string(offset) + " of a " +
                                  std::to_string(dataSize) + "-byte file");
    }
}

// The decoded size of the picture's data as libtiff computes it, across all planes.
uint64_t DecodedSize(TIFF* tiff, uint32_t height) {
    if (TIFFIsTiled(tiff)) return TIFFTileSize64(tiff) * TIFFNumberOfTiles(tiff);
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    return TIFFVStripSize64(tiff, height) * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
}

} // namespace

void CheckTiffStoredData(const TTiffMemoryFile& file, uint32_t width, uint32_t height) {
    TIFF* tiff = file.Handle();
    const uint64_t dataSize = file.DataSize();
    CheckStripsWithinData(tiff, dataSize);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t shrinking = MostShrinking(compression);
    if (shrinking == 0) return;
    const uint64_t needed = (DecodedSize(tiff, height) + shrinking - 1) / shrinking;
    if (needed > dataSize)
        TTiffMemoryFile::Fail("the file is too short for its " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels: they need at least " +
                              std::to_string(needed) + " bytes and the file has " + std::to_string(dataSize));
}

} // namespace lumora
