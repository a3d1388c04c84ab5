#pragma once

#include "pipeline/core/Bitmap32.h"

#include <array>
#include <cstdint>

namespace lumora {

// Nine weights in row order: the row above (left, centre, right), the pixel's own row, the row below.
using TConvolutionKernel = std::array<int32_t, 9>;

// c + (4c - up - down - left - right) / 8: the weights add up to the divisor 8, so flat areas keep their
// value.
inline constexpr TConvolutionKernel SharpenKernel = {0, -1, 0, -1, 12, -1, 0, -1, 0};

// Filters red, green and blue of every pixel not on the picture's border in place: the weighted sum of the
// pixel's unfiltered 3x3 neighbourhood, divided by divisor (truncated toward zero, skipped when it is 1),
// plus bias, clamped to 0-255. Alpha and the border rows and columns stay as they are. Fails when divisor
// is 0.
void ApplyConvolution3x3(const TConvolutionKernel& kernel, int32_t divisor, TBitmap32& bitmap, int32_t bias);

} // namespace lumora
