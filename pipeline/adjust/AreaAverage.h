#pragma once

#include "pipeline/core/Bitmap32.h"

namespace lumora {

// The largest factor ShrinkByAveraging takes: a block's channel sums must fit 16 bits.
inline constexpr int kMaxAveragingFactor = 16;

// picture made factor times smaller on each side (rounded up), each pixel the average of the block of up to
// factor x factor pixels it covers, every channel rounded to nearest; with picture's settings and resampler.
// One cheap pass for previews, after which a kernel has little left to do. factor is 1 to
// kMaxAveragingFactor.
TBitmap32 ShrinkByAveraging(const TBitmap32& picture, int factor);

} // namespace lumora
