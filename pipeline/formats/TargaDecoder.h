#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Truevision Targa: colour-mapped, true-colour and grey pictures, uncompressed or run-length encoded, in
// any of the four corner orders. A 32-bit picture keeps its fourth byte as alpha and a 16-bit grey one its
// second byte; every other depth comes out opaque.
TBitmap32 DecodeTarga(std::span<const uint8_t> data);

} // namespace lumora
