#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// SGI image (.bw, .rgb): verbatim or run-length encoded, 1 to 4 channels (grey, grey and alpha, RGB,
// RGBA) of 8 or 16 bits. Pictures with an alpha channel keep it; the others come out opaque.
TBitmap32 DecodeSgi(std::span<const uint8_t> data);

} // namespace lumora
