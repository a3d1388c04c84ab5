#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <vector>

namespace lumora::test {

// The fields of a bitmap to write, as its headers would declare them.
struct TBmpFixture {
    uint32_t HeaderSize = 40; // 12, 16 to 64 (OS/2 2.x, cut after any field), 40, 52, 56, 108 or 124
    int32_t Width = 1;
    int32_t Height = 1; // negative: rows from the top
    uint16_t BitCount = 24;
    uint32_t Compression = 0;
    uint32_t ColoursUsed = 0;
    std::vector<uint32_t> Masks;   // inside a header of 52 bytes or more, else right after the header
    std::vector<TColor32> Palette; // written as 4-byte entries, or 3-byte ones when ThreeBytePalette
    bool ThreeBytePalette = false; // always so under a 12-byte header
    std::vector<uint8_t> Pixels;   // as stored: rows padded, or run-length codes
    uint32_t HeightField = 0;      // when not 0, the height written instead of Height (icons double it)
};

// The info header, masks, palette and pixels, as an icon holds a bitmap.
std::vector<uint8_t> DibBytes(const TBmpFixture& fixture);

// The same behind a 14-byte file header whose offset points at the pixels.
std::vector<uint8_t> BmpFile(const TBmpFixture& fixture);

// Rows of pixels from values of the given width in bits, each row padded to a whole 32-bit word, the rows in
// the order given.
std::vector<uint8_t> PackedRows(const std::vector<std::vector<uint32_t>>& rows, int bits);

} // namespace lumora::test
