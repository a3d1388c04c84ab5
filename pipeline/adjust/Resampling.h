#pragma once

#include "pipeline/adjust/CustomKernel.h"
#include "pipeline/core/Bitmap32.h"

namespace lumora {

// Draws source over the whole of destination, which keeps its size: nothing when either is empty, a plain
// copy of the pixels when the sizes are equal, otherwise source's own resampler.
void DrawTo(const TBitmap32& source, TBitmap32& destination);

// Separable convolution: a mapping table per axis, the vertical pass first, each channel clipped to 0-255
// and rounded down. Both bitmaps must be non-empty.
void ResampleWithKernel(const TCustomKernel& kernel, const TBitmap32& source, TBitmap32& destination);

} // namespace lumora
