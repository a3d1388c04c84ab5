/*
 * CountRow only adds to the counter's own tables, and AddTo folds them into per-channel totals
 * without clearing them, so a second AddTo would add the same pixels again.
 */
#include "pipeline/core/LevelCounts.h"

namespace lumora {

void TLevelCounter::CountRow(const TColor32* row, int width) {
    const auto countPixel = [this](std::array<uint32_t, 256>& red, TColor32 c) {
        ++red[RedComponent(c)];
        ++FGreenBlue[c & 0xFFFF];
    };
    int x = 0;
    for (; x + int(kRedSets) <= width; x += int(kRedSets))
        for (size_t s = 0; s < kRedSets; ++s)
            countPixel(FRed[s], row[x + int(s)]);
    for (; x < width; ++x)
        countPixel(FRed[0], row[x]);
}

void TLevelCounter::AddTo(TLevelCounts& counts) const {
    for (const auto& set : FRed)
        for (size_t level = 0; level < 256; ++level)
            counts.Red[level] += set[level];
    for (size_t pair = 0; pair < FGreenBlue.size(); ++pair) {
        // The index is green * 256 + blue: pair 0x1234 adds to green level 0x12 and blue level
        // 0x34.
        counts.Green[pair >> 8] += FGreenBlue[pair];
        counts.Blue[pair & 0xFF] += FGreenBlue[pair];
    }
}

} // namespace lumora
