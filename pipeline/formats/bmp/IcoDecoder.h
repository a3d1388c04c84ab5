#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Windows icon, read by Qt and copied by the icon rule: transparent pixels come out white with alpha 0.
TBitmap32 DecodeIco(std::span<const uint8_t> data);

} // namespace lumora
