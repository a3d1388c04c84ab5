/*
 * Fills a destination already set to its size by copying one source pixel into each of its pixels;
 * the source columns are worked out once for all rows, the source row once per destination row.
 */
#include "pipeline/core/NearestResampler.h"

#include "pipeline/core/Bitmap32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumora {

void TNearestResampler::Resample(const TBitmap32& source, TBitmap32& destination) const {
    // Index of the source pixel under the centre of destination pixel i: floor((i + 0.5) * src / dst).
    const auto centreIndex = [](int i, int srcLen, int dstLen) {
        // Doubling keeps the half in whole numbers: from 5 pixels to 2, i = 1 gives 3 * 5 / 4 = 3.
        return int(std::min<int64_t>(srcLen - 1, (2 * int64_t(i) + 1) * srcLen / (2 * int64_t(dstLen))));
    };
    std::vector<int> sourceColumns(size_t(destination.Width()));
    for (int i = 0; i < destination.Width(); ++i)
        sourceColumns[size_t(i)] = centreIndex(i, source.Width(), destination.Width());
    for (int y = 0; y < destination.Height(); ++y) {
        const TColor32* in = source.ScanLine(centreIndex(y, source.Height(), destination.Height()));
        TColor32* out = destination.ScanLine(y);
        for (int i = 0; i < destination.Width(); ++i)
            out[i] = in[sourceColumns[size_t(i)]];
    }
}

} // namespace lumora
