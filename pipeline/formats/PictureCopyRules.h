#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <functional>

class QImage;
class QPainter;

namespace lumora {

// How a decoded picture becomes the working bitmap depends on what kind of picture the decoder made.

// Bitmaps: pixels copied; alpha 255 unless the picture carries a fourth byte, which is copied unchanged.
TBitmap32 CopyDecodedBitmap(const QImage& picture);

// The opaque colour of a background.
TColor32 BackgroundColour(TBackground background);

// Other pictures (PNG and the like): each pixel replaced by itself drawn over the background, with alpha 255,
// so transparent parts become black as designed, or white when asked.
void DrawOverBackground(TBitmap32& bitmap, TBackground background = TBackground::Black);

// The same for a picture whose colours are premultiplied, already drawn over black.
void DrawPremultipliedOverBackground(TBitmap32& bitmap, TBackground background);

// Icons and metafiles: drawn at the given size twice, over opaque white and over opaque red. Pixels that come
// out the same both times get alpha 255; the others get alpha 0 and keep the colour drawn over white.
TBitmap32 DrawOverWhiteAndRed(int width, int height, const std::function<void(QPainter&)>& draw);

} // namespace lumora
