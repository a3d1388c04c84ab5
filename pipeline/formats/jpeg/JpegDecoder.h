#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/core/ProgressHandler.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// Decodes a JPEG stream at full size into opaque pixels, reporting progress from 0 to 100. levels, when
// given, receives the picture's level counts if they could be counted beside the decoding (a large picture
// on a machine of more than one core), and is emptied otherwise. orientation, EXIF's value, lays the pixels
// out upright as TurnUpright would turn them, a few rows at a time as they are decoded; the levels of a
// picture so turned are always counted, as its rows are laid.
TBitmap32 DecodeJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress,
                     std::optional<TLevelCounts>* levels = nullptr, uint32_t orientation = kStoredUpright);

} // namespace lumora
