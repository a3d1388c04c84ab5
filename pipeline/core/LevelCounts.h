#pragma once

#include "pipeline/core/Bitmap32.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumora {

// How many pixels of a picture have each level of red, green and blue.
struct TLevelCounts {
    std::array<uint32_t, 256> Red{};
    std::array<uint32_t, 256> Green{};
    std::array<uint32_t, 256> Blue{};
};

// Counts the levels of rows of pixels, one thread's share of a picture. Red is counted in four sets in turn,
// so that alike neighbouring pixels do not make each increment wait for the previous one to the same
// counter, and green with blue as pairs, one counter for both.
class TLevelCounter {
  public:
    void CountRow(const TColor32* row, int width);
    // Adds what this counter counted to counts.
    void AddTo(TLevelCounts& counts) const;

  private:
    static constexpr size_t kRedSets = 4;
    std::array<std::array<uint32_t, 256>, kRedSets> FRed{};
    std::vector<uint32_t> FGreenBlue = std::vector<uint32_t>(65536);
};

} // namespace lumora
