#include "pipeline/adjust/HistogramLibrary.h"

#include "pipeline/core/ParallelRows.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace lumora {

namespace {

constexpr double kLowFraction = 0.4;
constexpr double kHighFraction = 254;
constexpr int kLevelCap = 254;

// The new value of every level of one channel, already shifted into its place in a pixel.
using TChannelMap = std::array<TColor32, 256>;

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

// The new green and blue bytes for every pair of them, indexed by the two low bytes of a pixel: one look-up
// for both, a third less work per pixel than a look-up per channel.
std::vector<uint16_t> GreenBlueMap(const TChannelMap& greenMap, const TChannelMap& blueMap) {
    std::vector<uint16_t> map(65536);
    for (size_t green = 0; green < 256; ++green)
        for (size_t blue = 0; blue < 256; ++blue)
            map[green << 8 | blue] = uint16_t(greenMap[green] | blueMap[blue]);
    return map;
}

void FillHistograms(THistogram& red, THistogram& green, THistogram& blue, const TLevelCounts& counts) {
    for (size_t level = 0; level < 256; ++level) {
        red.Add(uint8_t(level), int32_t(counts.Red[level]));
        green.Add(uint8_t(level), int32_t(counts.Green[level]));
        blue.Add(uint8_t(level), int32_t(counts.Blue[level]));
    }
}

TLevelCounts CountLevels(const TBitmap32& picture, int threadCount) {
    std::vector<TLevelCounter> counters(static_cast<size_t>(threadCount));
    ForEachRowBand(picture.Height(), threadCount, [&](TRowBand band) {
        for (int y = band.First; y < band.End; ++y)
            counters[size_t(band.Thread)].CountRow(picture.ScanLine(y), picture.Width());
    });
    TLevelCounts counts;
    for (const TLevelCounter& counter : counters)
        counter.AddTo(counts);
    return counts;
}

} // namespace

int32_t THistogram::Total() const {
    return std::accumulate(FCounts.begin(), FCounts.end(), int32_t(0));
}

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
    StretchColors(bitmap, bitmap, red, green, blue, progressHandler);
}

void StretchColors(const TBitmap32& source, TBitmap32& target, THistogram& red, THistogram& green,
                   THistogram& blue, const TProgressHandler& progressHandler, const TLevelCounts* knownLevels) {
    red.Clear();
    green.Clear();
    blue.Clear();
    if (source.Empty()) return;

    const int width = source.Width();
    const int height = source.Height();
    const int threadCount = RowThreadCount(height, int64_t(width) * height);
    FillHistograms(red, green, blue, knownLevels ? *knownLevels : CountLevels(source, threadCount));

    const TChannelMap redMap = StretchMap(red, 16);
    const std::vector<uint16_t> greenBlueMap = GreenBlueMap(StretchMap(green, 8), StretchMap(blue, 0));
    if (&target != &source) target.SetSizeForOverwrite(width, height);
    const auto remapRows = [&](TRowBand band) {
        for (int y = band.First; y < band.End; ++y) {
            const TColor32* from = source.ScanLine(y);
            TColor32* to = target.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const TColor32 c = from[x];
                to[x] = 0xFF000000u | redMap[RedComponent(c)] | greenBlueMap[c & 0xFFFF];
            }
        }
    };
    // The rows are reported one by one, in order, on this thread, as the bands before them are finished.
    const int64_t pixelTotal = int64_t(width) * height;
    int reportedRows = 0;
    const auto reportRows = [&](int doneRows) {
        for (; reportedRows < doneRows; ++reportedRows)
            progressHandler(int(int64_t(width) * (reportedRows + 1) * 100 / pixelTotal));
    };
    ForEachRowBand(height, threadCount, remapRows,
                   progressHandler ? std::function<void(int)>(reportRows) : std::function<void(int)>());
}

} // namespace lumora
