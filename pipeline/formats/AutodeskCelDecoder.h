#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Autodesk Animator cel or picture (.cel, .pic): a 32-byte header, a 256-colour palette of 6-bit levels
// and one byte per pixel, rows from the top. Comes out opaque.
TBitmap32 DecodeAutodeskCel(std::span<const uint8_t> data);

} // namespace lumora
