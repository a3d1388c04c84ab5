#pragma once

#include "ModernFormatFixtures.h"

#include <cstdint>
#include <vector>

namespace lumora::test {

// One grid of a HEIF file made of grids: Columns x Rows references to the item below it, and the size it
// states in its own data and its ispe property.
struct THeifGrid {
    int Columns = 1, Rows = 1;
    uint32_t Width = 0, Height = 0;
};

// A HEIF file whose primary picture is grids[0], each grid made of the next repeated, the last of the tile
// coded once as HeifOf codes it, so that a picture of phone size or a chain of thousands of grids stays a
// small file.
std::vector<uint8_t> HeifOfGrids(const TBitmap32& tile, const std::vector<THeifGrid>& grids,
                                 THeifCodec codec = THeifCodec::Hevc);

} // namespace lumora::test
