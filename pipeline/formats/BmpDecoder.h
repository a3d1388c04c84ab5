#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Windows bitmap. A 32-bit bitmap keeps its fourth byte as alpha; every other depth comes out opaque.
TBitmap32 DecodeBmp(std::span<const uint8_t> data);

} // namespace lumora
