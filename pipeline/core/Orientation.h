#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>

namespace lumora {

// Turns and mirrors the picture as EXIF's Orientation value says (1 to 8), so that it stands as it is meant
// to be seen; 5 to 8 exchange width and height. 1 and values outside 1 to 8 leave it untouched. Only the
// pixels move: the bitmap's settings stay.
void TurnUpright(TBitmap32& picture, uint32_t orientation);

} // namespace lumora
