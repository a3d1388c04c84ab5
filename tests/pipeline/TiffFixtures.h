#pragma once

#include <cstdint>
#include <functional>
#include <tiffio.h>
#include <vector>

namespace lumora::test {

// How a TIFF written by libtiff lays out its samples.
struct TTiffLayout {
    uint16_t Photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t Bits = 8;
    uint16_t Format = SAMPLEFORMAT_UINT;
    uint16_t Samples = 1;
    std::vector<uint16_t> Extra; // the kind of each sample after the colours
    bool Separate = false;       // one plane per sample
    bool Tiled = false;          // tiles of 16 x 16, else strips
    uint32_t RowsPerStrip = 8;
    uint16_t Compression = COMPRESSION_NONE;
    uint16_t Predictor = PREDICTOR_NONE;
    bool EightBitColourMap = false; // a colour map whose entries are all below 256
    uint16_t Orientation = ORIENTATION_TOPLEFT;
};

// The bits of sample s of pixel (x, y).
using TRawSamples = std::function<uint64_t(int x, int y, int s)>;

// Entry `index` of the colour map of `channel` (0 red, 1 green, 2 blue) in a palette fixture.
uint16_t TestColourMapEntry(uint32_t index, int channel, bool eightBit);

// A little-endian TIFF of width x height pixels written by libtiff in memory, with the samples given:
// samples of 8, 16, 24, 32 and 64 bits handed over in the machine's order, other depths packed from the high
// bit, as libtiff takes them.
std::vector<uint8_t> TiffOfSamples(const TTiffLayout& layout, int width, int height, const TRawSamples& raw);

// Sets the value of the first directory's entry for `tag`, kept in the entry itself, in a little-endian TIFF.
void SetTiffEntry(std::vector<uint8_t>& tiff, uint16_t tag, uint32_t value);

// One entry of a hand-made TIFF directory whose value fits in its four bytes.
struct TTiffEntry {
    uint16_t Tag;
    uint16_t Type; // 3 SHORT, 4 LONG
    uint32_t Count;
    uint32_t Value;
};

// A little-endian TIFF of one directory with the given entries in the given order, then `data`; an entry for
// StripOffsets (273) or TileOffsets (324) with the value 0 gets the place of `data` as its value.
std::vector<uint8_t> TiffOfEntries(const std::vector<TTiffEntry>& entries, const std::vector<uint8_t>& data);

} // namespace lumora::test
