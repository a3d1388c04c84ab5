#pragma once

#include "pipeline/core/Bitmap32.h"

#include <functional>

class QImage;
class QPainter;

namespace lumora {

// The copy rules of pictures that Qt reads or draws (the others are in PictureCopyRules).

// Bitmaps: pixels copied; alpha 255 unless the picture carries a fourth byte, which is copied unchanged.
TBitmap32 CopyDecodedBitmap(const QImage& picture);

// Icons and metafiles: drawn at the given size twice, over opaque white and over opaque red. Pixels that come
// out the same both times get alpha 255; the others get alpha 0 and keep the colour drawn over white.
TBitmap32 DrawOverWhiteAndRed(int width, int height, const std::function<void(QPainter&)>& draw);

} // namespace lumora
