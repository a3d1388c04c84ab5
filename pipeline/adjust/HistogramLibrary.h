#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/ProgressHandler.h"

#include <array>
#include <cstdint>

namespace lumora {

// Counts of one colour channel's 256 levels.
class THistogram {
  public:
    THistogram() { Clear(); }
    void Clear() { FCounts.fill(0); }
    void Increment(uint8_t level) { ++FCounts[level]; }
    // Counts a level `count` more times at once (histograms counted in parts are merged with it).
    void Add(uint8_t level, int32_t count) { FCounts[level] += count; }
    int32_t Count(uint8_t level) const { return FCounts[level]; }
    int32_t Total() const;
    // The smallest level at which the share of counts at or below it reaches fraction / 255; 254 when none
    // up to 254 does, and 0 for an empty histogram. Level 255 is never returned.
    uint8_t FindLevel(double fraction) const;

  private:
    std::array<int32_t, 256> FCounts;
};

// Stretches red, green and blue separately so that about 0.16 % of the pixels end at or below 0 and about
// 0.4 % above 254; every pixel gets alpha 255. The histograms are cleared and filled here. A channel whose
// low and high levels coincide keeps its values; an empty picture is left untouched. After each row of the
// rewrite, progressHandler (when set) receives the percentage done.
void StretchColors(TBitmap32& bitmap, THistogram& red, THistogram& green, THistogram& blue,
                   const TProgressHandler& progressHandler);

// The same with the stretched pixels written to target, which takes source's size, and source left as it
// is. target may be source itself. knownLevels, when given, are source's level counts, counted already.
void StretchColors(const TBitmap32& source, TBitmap32& target, THistogram& red, THistogram& green,
                   THistogram& blue, const TProgressHandler& progressHandler,
                   const TLevelCounts* knownLevels = nullptr);

} // namespace lumora
