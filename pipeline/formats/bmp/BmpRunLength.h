#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/bmp/BmpLayout.h"

namespace lumora {

class TPictureBytes;

// RLE8, RLE4 and RLE24 bitmaps. The stream must reach its end mark, or end its last row, before the data
// ends; pixels it never sets, passed over by a move or an early end mark, are black.

// Walks the codes from the cursor without drawing them, so that a cut-short stream fails before anything is
// allocated.
void CheckRunLengthComplete(TPictureBytes& in, const TBmpLayout& layout);

TBitmap32 DecodeRunLength(std::span<const uint8_t> data, const TBmpLayout& layout);

} // namespace lumora
