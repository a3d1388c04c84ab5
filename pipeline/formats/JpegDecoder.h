#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/ProgressHandler.h"

#include <cstdint>
#include <span>

namespace lumora {

// Decodes a JPEG stream at full size into opaque pixels, reporting progress from 0 to 100.
TBitmap32 DecodeJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress);

} // namespace lumora
