#pragma once

#include "pipeline/Bitmap32.h"

class QImage;

namespace lumora {

// How a decoded picture becomes the working bitmap depends on what kind of picture the decoder made.

// Bitmaps: pixels copied; alpha 255 unless the picture carries a fourth byte, which is copied unchanged.
TBitmap32 CopyDecodedBitmap(const QImage& picture);

// Other pictures (PNG and the like): drawn at their own size over black, then made opaque, so transparent
// parts become black.
TBitmap32 DrawOverBlack(const QImage& picture);

} // namespace lumora
