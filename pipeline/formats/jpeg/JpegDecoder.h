#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/ProgressHandler.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// Decodes a JPEG stream at full size into opaque pixels, reporting progress from 0 to 100. levels, when
// given, receives the picture's level counts if they could be counted beside the decoding (a large picture
// on a machine of more than one core), and is emptied otherwise.
TBitmap32 DecodeJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress,
                     std::optional<TLevelCounts>* levels = nullptr);

} // namespace lumora
