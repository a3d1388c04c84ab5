#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/bmp/BmpLayout.h"

namespace lumora {

// Uncompressed and bit-field rows, from a layout that was checked to hold them all. Palette and 24-bit
// pixels come out opaque; 16-bit ones too unless a mask holds alpha; 32-bit ones keep the fourth byte as
// alpha, or the alpha mask's bits. Channels narrower than 8 bits are widened by shifting them up, as Windows
// does: 5-bit 31 becomes 248.
TBitmap32 DecodeBmpRows(std::span<const uint8_t> data, const TBmpLayout& layout);

} // namespace lumora
