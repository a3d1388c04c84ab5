#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

namespace lumora {

// How a decoded picture becomes the working bitmap depends on what kind of picture the decoder made; the
// rules that need Qt's painting are the drawing module's (QtPictureCopyRules).

// The opaque colour of a background.
TColor32 BackgroundColour(TBackground background);

// Pictures with transparent parts (PNG and the like): each pixel replaced by itself drawn over the
// background, with alpha 255, so transparent parts become black as designed, or white when asked.
void DrawOverBackground(TBitmap32& bitmap, TBackground background = TBackground::Black);

// The same for a picture whose colours are premultiplied, already drawn over black.
void DrawPremultipliedOverBackground(TBitmap32& bitmap, TBackground background);

} // namespace lumora
