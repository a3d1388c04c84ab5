#include "pipeline/formats/tiff/TiffStoredData.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

// The fewest coded bytes from which a codec can produce `decoded` bytes of `rows` rows, or 0 when nothing
// useful bounds it. PackBits stores 128 bytes in 2; LZW reaches about 1400:1 and Deflate 1032:1; a baseline
// JPEG needs at least 2 bits for each 8 x 8 block; a Zstandard block repeats one byte at most 128 KiB times
// in 4 bytes; LZMA keeps below 8000:1 on the plainest data; the fax codes take at least one bit per row.
uint64_t FewestCodedBytes(uint16_t compression, uint64_t decoded, uint32_t rows) {
    const auto shrunk = [&](uint64_t most) { return (decoded + most - 1) / most; };
    switch (compression) {
    case COMPRESSION_NONE:
        return decoded;
    case COMPRESSION_PACKBITS:
        return shrunk(64);
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_JPEG:
        return shrunk(4096);
    case COMPRESSION_ZSTD:
        return shrunk(32768);
    case COMPRESSION_LZMA:
        return shrunk(65536);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return (uint64_t(rows) + 7) / 8;
    default:
        return 0;
    }
}

} // namespace

void CheckTiffStoredData(const TTiffMemoryFile& file, uint32_t height) {
    TIFF* tiff = file.Handle();
    const uint64_t dataSize = file.DataSize();
    const bool tiled = TIFFIsTiled(tiff);
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = height;
    uint32_t tileHeight = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    rowsPerStrip = std::min(rowsPerStrip, height);
    const uint32_t stripsPerPlane = tiled ? 0 : (height + rowsPerStrip - 1) / rowsPerStrip;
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
        // The last strip of each plane may hold fewer rows.
        const uint32_t rows =
            tiled ? tileHeight : std::min(rowsPerStrip, height - (i % stripsPerPlane) * rowsPerStrip);
        const uint64_t decoded = tiled ? TIFFTileSize64(tiff) : TIFFVStripSize64(tiff, rows);
        const uint64_t fewest = FewestCodedBytes(compression, decoded, rows);
        if (bytes < fewest)
            TTiffMemoryFile::Fail("the file is too short for its pixels: " + which() + " holds " +
                                  std::to_string(bytes) + " bytes where its " + std::to_string(decoded) +
                                  " bytes of samples need at least " + std::to_string(fewest));
    }
}

} // namespace lumora
