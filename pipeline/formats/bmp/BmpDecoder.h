#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/bmp/BmpLayout.h"

#include <cstdint>
#include <span>

namespace lumora {

// Windows bitmap, in every kind Windows reads: palettes of 1 to 8 bits, 16, 24 and 32 bits, bit fields,
// RLE4, RLE8 and RLE24, OS/2 and Windows headers, rows from the bottom or the top. A 32-bit bitmap keeps
// its fourth byte as alpha, and a bit-field one its alpha mask's bits; every other kind comes out opaque.
TBitmap32 DecodeBmp(std::span<const uint8_t> data);

// The pixels of a bitmap whose layout was read and checked.
TBitmap32 DecodeBmpPixels(std::span<const uint8_t> data, const TBmpLayout& layout);

} // namespace lumora
