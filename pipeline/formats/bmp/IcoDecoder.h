#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/png/PngDecoder.h"

#include <cstdint>
#include <span>
#include <variant>

namespace lumora {

// The picture that shows the icon best, as its data holds it: a bitmap's colours with the transparency of
// its alpha or its mask, or a PNG picture at its own depth.
using TIconPixels = std::variant<TBitmap32, TWidePicture>;
TIconPixels ReadIconPixels(std::span<const uint8_t> data);

// Windows icon: its best picture drawn by the drawing module and copied by the icon rule, so transparent
// pixels come out white with alpha 0.
TBitmap32 DecodeIco(std::span<const uint8_t> data);

} // namespace lumora
