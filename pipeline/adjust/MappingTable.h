#pragma once

#include "pipeline/adjust/CustomKernel.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// One source sample feeding a destination sample, weighted in units of 1/256.
struct TMappingTap {
    int32_t Index;
    int32_t Weight;
    bool operator==(const TMappingTap&) const = default;
};

// The taps of every destination index along one axis of a resampling. Built once per axis; the weights of
// each destination's taps add up to exactly 256, so a flat picture stays flat.
class TMappingTable {
  public:
    // srcLen and dstLen must be at least 1.
    TMappingTable(const TCustomKernel& kernel, int srcLen, int dstLen);

    int DstLen() const { return int(FStarts.size()) - 1; }
    std::span<const TMappingTap> Taps(int dstIndex) const {
        return {FTaps.data() + FStarts[dstIndex], FTaps.data() + FStarts[dstIndex + 1]};
    }

  private:
    void AppendTaps(const TCustomKernel& kernel, int srcLen, float center, float support, float scale,
                    bool shrinking);

    std::vector<TMappingTap> FTaps;
    std::vector<size_t> FStarts; // taps of index i are FTaps[FStarts[i]] up to FTaps[FStarts[i + 1]]
};

} // namespace lumora
