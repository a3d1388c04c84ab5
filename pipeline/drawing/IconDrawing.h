#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/bmp/IcoDecoder.h"

namespace lumora {

// The icon's picture drawn as Qt draws it, a 16-bit one at its own precision, and copied by the icon rule.
TBitmap32 DrawIcon(const TIconPixels& icon);

} // namespace lumora
