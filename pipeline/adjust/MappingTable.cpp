#include "pipeline/adjust/MappingTable.h"

#include "pipeline/core/LumoraError.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lumora {

namespace {

// Halves go to the even integer (the default rounding mode), as the saved pixels require.
int32_t RoundHalfEven(float value) {
    return int32_t(std::lrint(value));
}

} // namespace

TMappingTable::TMappingTable(const TCustomKernel& kernel, int srcLen, int dstLen) {
    if (srcLen < 1 || dstLen < 1)
        throw ELumoraError("Cannot resample " + std::to_string(srcLen) + " pixels to " +
                           std::to_string(dstLen));
    FStarts.reserve(size_t(dstLen) + 1);
    FStarts.push_back(0);
    if (srcLen == 1) {
        FTaps.assign(size_t(dstLen), TMappingTap{0, 256});
        for (int i = 1; i <= dstLen; ++i)
            FStarts.push_back(size_t(i));
        return;
    }

    // Every quantity below is single precision, one rounding per operation, as the results are defined.
    const float scale = float(dstLen) / float(srcLen);
    const float inv = 1.0f / scale;
    const bool shrinking = scale < 1.0f;
    // Shrinking widens the kernel by the reduction factor so that every source pixel contributes.
    const float support = shrinking ? float(kernel.GetWidth()) * inv : float(kernel.GetWidth());
    // Room for the most taps a destination can have, so that the table never moves while it grows.
    FTaps.reserve(size_t(dstLen) * (size_t(2.0f * std::ceil(support)) + 2));
    for (int i = 0; i < dstLen; ++i) {
        const float center = (float(i) + 0.5f) * inv - 0.5f;
        AppendTaps(kernel, srcLen, center, support, scale, shrinking);
        FStarts.push_back(FTaps.size());
    }
}

void TMappingTable::AppendTaps(const TCustomKernel& kernel, int srcLen, float center, float support,
                               float scale, bool shrinking) {
    const size_t first = FTaps.size();
    const int lastSource = srcLen - 1;
    const int left = int(std::floor(center - support));
    const int right = int(std::ceil(center + support));
    int32_t sum = 0;
    for (int j = left; j <= right; ++j) {
        const float distance = center - float(j);
        const int32_t weight = shrinking ? RoundHalfEven(kernel.Filter(distance * scale) * 256.0f * scale)
                                         : RoundHalfEven(kernel.Filter(distance) * 256.0f);
        if (weight == 0) continue;
        FTaps.push_back({std::clamp(j, 0, lastSource), weight});
        sum += weight;
    }
    if (FTaps.size() == first) {
        // Kept inside the source: a tap outside it would read past the picture.
        FTaps.push_back({std::clamp(int(std::floor(center)), 0, lastSource), 256});
        return;
    }
    // The rounding error goes to the middle tap, so the weights add up to exactly 256.
    const size_t lastPosition = FTaps.size() - 1 - first;
    FTaps[first + lastPosition / 2].Weight -= sum - 256;
}

} // namespace lumora
