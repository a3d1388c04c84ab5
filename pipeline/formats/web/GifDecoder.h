#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <cstdint>
#include <span>

namespace lumora {

// The first frame of a GIF as it shows on the logical screen, its transparent parts drawn over black, decoded
// straight into the result's pixels. Every size the file declares is checked against the picture size limit
// before any pixel memory is taken.
TBitmap32 DecodeGif(std::span<const uint8_t> data, TBackground background = TBackground::Black);

} // namespace lumora
