#include "pipeline/adjust/AreaAverage.h"

#include "pipeline/core/ParallelRows.h"

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

// Two channels of a pixel in the low 16 bits of each half of a word: blue and red, or green and alpha. A
// block of 16 x 16 pixels sums to at most 65280 per channel, so the halves never carry into each other.
constexpr uint32_t kAlternateChannels = 0x00FF00FF;

uint32_t ChannelAverage(uint32_t sum, uint32_t count) {
    return (sum + count / 2) / count;
}

TColor32 AveragePixel(uint32_t blueRed, uint32_t greenAlpha, uint32_t count) {
    return ChannelAverage(blueRed & 0xFFFF, count) | ChannelAverage(greenAlpha & 0xFFFF, count) << 8 |
           ChannelAverage(blueRed >> 16, count) << 16 | ChannelAverage(greenAlpha >> 16, count) << 24;
}

} // namespace

TBitmap32 ShrinkByAveraging(const TBitmap32& picture, int factor) {
    factor = std::clamp(factor, 1, kMaxAveragingFactor);
    TBitmap32 smaller;
    smaller.AssignSettings(picture);
    if (picture.Empty()) return smaller;
    const int width = picture.Width(), height = picture.Height();
    smaller.SetSizeForOverwrite((width + factor - 1) / factor, (height + factor - 1) / factor);
    const int threadCount = RowThreadCount(smaller.Height(), int64_t(width) * height);
    ForEachRowBand(smaller.Height(), threadCount, [&](TRowBand band) {
        // The sums of each column over the block's rows first, a pass that runs straight along the rows.
        std::vector<uint32_t> blueRed(static_cast<size_t>(width)), greenAlpha(static_cast<size_t>(width));
        for (int y = band.First; y < band.End; ++y) {
            const int firstRow = y * factor, endRow = std::min(firstRow + factor, height);
            std::fill(blueRed.begin(), blueRed.end(), 0);
            std::fill(greenAlpha.begin(), greenAlpha.end(), 0);
            for (int row = firstRow; row < endRow; ++row) {
                const TColor32* pixels = picture.ScanLine(row);
                for (int x = 0; x < width; ++x) {
                    blueRed[size_t(x)] += pixels[x] & kAlternateChannels;
                    greenAlpha[size_t(x)] += (pixels[x] >> 8) & kAlternateChannels;
                }
            }
            TColor32* out = smaller.ScanLine(y);
            for (int block = 0; block < smaller.Width(); ++block) {
                const int firstColumn = block * factor, endColumn = std::min(firstColumn + factor, width);
                uint32_t blockBlueRed = 0, blockGreenAlpha = 0;
                for (int x = firstColumn; x < endColumn; ++x) {
                    blockBlueRed += blueRed[size_t(x)];
                    blockGreenAlpha += greenAlpha[size_t(x)];
                }
                out[block] = AveragePixel(blockBlueRed, blockGreenAlpha,
                                          uint32_t((endRow - firstRow) * (endColumn - firstColumn)));
            }
        }
    });
    return smaller;
}

} // namespace lumora
