/*
 * Stretches the red, green and blue levels of a bitmap in place, each channel by itself.
 * StretchColors first counts all pixels into the three histograms, then turns each histogram into
 * a 256-entry map and rewrites the pixels through the maps. The counts left with the caller
 * therefore describe the picture before the change.
 */
#include "pipeline/HistogramLibrary.h"

#include <algorithm>
#include <numeric>

namespace lumora {

namespace {

constexpr double kLowFraction = 0.4;
constexpr double kHighFraction = 254;
constexpr int kLevelCap = 254;

// The new value of every level of one channel, already shifted into its place in a pixel.
using TChannelMap = std::array<TColor32, 256>;

// With low 20 and high 220, level 120 becomes 100 * 255 / 200 = 127, while level 10 gives -12 and
// is clamped to 0.
TChannelMap StretchMap(const THistogram& histogram, int shift) {
    const int low = histogram.FindLevel(kLowFraction);
    const int high = histogram.FindLevel(kHighFraction);
    TChannelMap map;
    for (int c = 0; c < 256; ++c) {
        // One dominant level leaves nothing to stretch; dividing by zero would make every value garbage.
        const int value = low == high ? c : std::clamp((c - low) * 255 / (high - low), 0, 255);
        map[size_t(c)] = TColor32(value) << shift;
    }
    return map;
}

} // namespace

int32_t THistogram::Total() const {
    return std::accumulate(FCounts.begin(), FCounts.end(), int32_t(0));
}

// Walks up from level 0 until the running share of pixels reaches fraction / 255. It stops at
// level 254 at the latest, and a histogram without counts gives 0.
uint8_t THistogram::FindLevel(double fraction) const {
    const double threshold = fraction / 255;
    const int32_t count = Total();
    if (count == 0) return 0;
    int64_t sum = 0;
    int level = 0;
    while (true) {
        sum += FCounts[size_t(level)];
        const double ratio = double(sum) / double(count);
        if (ratio >= threshold || level == kLevelCap) return uint8_t(level);
        ++level;
    }
}

void StretchColors(TBitmap32& bitmap, THistogram& red, THistogram& green, THistogram& blue,
                   const TProgressHandler& progressHandler) {
    red.Clear();
    green.Clear();
    blue.Clear();
    if (bitmap.Empty()) return;

    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const TColor32* pixels = bitmap.Bits();
    const size_t pixelCount = size_t(width) * size_t(height);
    for (size_t p = 0; p < pixelCount; ++p) {
        const TColor32 c = pixels[p];
        red.Increment(RedComponent(c));
        green.Increment(GreenComponent(c));
        blue.Increment(BlueComponent(c));
    }

    const TChannelMap redMap = StretchMap(red, 16);
    const TChannelMap greenMap = StretchMap(green, 8);
    const TChannelMap blueMap = StretchMap(blue, 0);
    const int64_t pixelTotal = int64_t(width) * height;
    for (int y = 0; y < height; ++y) {
        TColor32* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor32 c = row[x];
            // The pixel's old alpha is not kept: every result is opaque.
            row[x] = 0xFF000000u | redMap[RedComponent(c)] | greenMap[GreenComponent(c)] |
                     blueMap[BlueComponent(c)];
        }
        if (progressHandler) progressHandler(int(int64_t(width) * (y + 1) * 100 / pixelTotal));
    }
}

} // namespace lumora
