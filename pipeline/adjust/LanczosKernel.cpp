#include "pipeline/adjust/LanczosKernel.h"

#include <cmath>
#include <numbers>

namespace lumora {

namespace {

// In float throughout: pi rounded to float, the C library's single-precision sine.
float Sinc(float t) {
    if (t == 0.0f) return 1.0f;
    const float pt = std::numbers::pi_v<float> * t;
    return sinf(pt) / pt;
}

} // namespace

float TLanczosKernel::Filter(float x) const {
    const float width = static_cast<float>(FWidth);
    if (std::fabs(x) >= width) return 0.0f;
    return Sinc(x) * Sinc(x / width);
}

} // namespace lumora
