#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// A 32-bit bitmap as the TIFF reader hands it over: rows stored bottom-up, blue in bits 0-7.
struct TBottomUpBitmap32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // the bottom row first
};

// A width x height bitmap with every pixel set to fill; fails with "Cannot decode the TIFF picture: there is
// not enough memory ..." when it cannot be had. The size has been checked against the picture limit.
TBottomUpBitmap32 NewTiffBitmap(uint32_t width, uint32_t height, uint32_t fill);

} // namespace lumora
