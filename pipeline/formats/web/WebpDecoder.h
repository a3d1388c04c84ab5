#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <cstdint>
#include <span>

namespace lumora {

// A WebP picture, or the first frame of an animation placed on its canvas, with its transparent parts drawn
// over the background. The frame is decoded straight into the result's pixels, and the canvas and frame sizes
// are checked against the picture size limit before any pixel memory is taken.
TBitmap32 DecodeWebp(std::span<const uint8_t> data, TBackground background = TBackground::Black);

} // namespace lumora
