#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// A 32-bit bitmap as the TIFF reader hands it over: rows stored bottom-up, blue in bits 0-7. Its memory is a
// picture's own, so that turning it top-down needs no second copy of a large picture.
struct TBottomUpBitmap32 {
    int Width = 0;
    int Height = 0;
    TBitmap32 Rows; // the bottom row first

    std::span<uint32_t> Pixels() { return {Rows.Bits(), size_t(Width) * size_t(Height)}; }
    std::span<const uint32_t> Pixels() const { return {Rows.Bits(), size_t(Width) * size_t(Height)}; }
};

// A width x height bitmap with every pixel set to fill; fails with "Cannot decode the TIFF picture: there is
// not enough memory ..." when it cannot be had. The size has been checked against the picture limit.
TBottomUpBitmap32 NewTiffBitmap(uint32_t width, uint32_t height, uint32_t fill);

} // namespace lumora
