#include "pipeline/adjust/CubicKernel.h"

#include <cmath>

namespace lumora {

float TCubicKernel::Filter(float x) const {
    // Every step in float, in the order of the formula: results must match bit for bit.
    const float ax = std::fabs(x);
    const float tt = ax * ax;
    const float ttt = tt * ax;
    if (ax < 1.0f) return (FCoeff + 2.0f) * ttt - (FCoeff + 3.0f) * tt + 1.0f;
    if (ax < 2.0f) return FCoeff * (ttt - 5.0f * tt + 8.0f * ax - 4.0f);
    return 0.0f;
}

} // namespace lumora
