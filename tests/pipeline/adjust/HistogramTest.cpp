/*
 * Tests the level search of THistogram and the colour stretch built on it. Small pictures made
 * from lists of level and count have results worked out by hand; random pictures are compared with
 * ReferenceLevel and ReferenceStretch, a slow and plain form of the same calculation. Both ways
 * use the fractions 0.4 and 254, out of 255, for the low and high level of a channel. The
 * remaining tests cover progress reports, the histograms handed back and empty pictures.
 */
#include "pipeline/adjust/HistogramLibrary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

using namespace lumora;

namespace {

// A pair {100, 499} stands for 499 values of level 100.
THistogram HistogramOf(const std::vector<std::pair<uint8_t, int>>& levelCounts) {
    THistogram histogram;
    for (const auto& [level, count] : levelCounts)
        for (int i = 0; i < count; ++i)
            histogram.Increment(level);
    return histogram;
}

// A one-row picture whose channels take the given values pixel by pixel.
TBitmap32 RowPicture(const std::vector<uint8_t>& red, const std::vector<uint8_t>& green,
                     const std::vector<uint8_t>& blue, uint8_t alpha) {
    TBitmap32 picture;
    // Red decides the width, so green and blue must hold at least as many values.
    picture.SetSize(int(red.size()), 1);
    for (size_t x = 0; x < red.size(); ++x)
        picture.Bits()[x] = Color32(red[x], green[x], blue[x], alpha);
    return picture;
}

// Keeps the runs in the order given, so lists with equal totals line up pixel by pixel when they
// become channels of one picture.
std::vector<uint8_t> Repeated(const std::vector<std::pair<uint8_t, int>>& levelCounts) {
    std::vector<uint8_t> values;
    for (const auto& [level, count] : levelCounts)
        values.insert(values.end(), size_t(count), level);
    return values;
}

// Stretches in place and drops the histograms, for tests that look only at the pixels or the
// progress.
void Stretch(TBitmap32& picture, const TProgressHandler& progress = {}) {
    THistogram red, green, blue;
    StretchColors(picture, red, green, blue, progress);
}

// The stretch as written: levels searched one by one, each value divided in floating point and truncated.
uint8_t ReferenceLevel(const std::vector<int>& counts, double fraction) {
    // counts must have an entry for each level up to 254 and hold at least one value, as the sum
    // is divided by this total.
    double total = 0;
    for (int count : counts)
        total += count;
    double sum = 0;
    // Stops at the first level whose running share reaches fraction / 255, or at 254. Among 1000
    // values, 0.4 asks for 1.57 of them, so two are needed, and 254 asks for 996.08, so 997.
    for (int level = 0;; ++level) {
        sum += counts[size_t(level)];
        if (sum / total >= fraction / 255 || level == 254) return uint8_t(level);
    }
}

TColor32 ReferenceStretch(TColor32 pixel, const int low[3], const int high[3]) {
    // The result is opaque whatever alpha the pixel had.
    TColor32 result = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
        // Channels are told apart by bit position alone, so low and high must be gathered by the
        // same shifts, as the random test does.
        const int value = (pixel >> (8 * c)) & 0xFF;
        int stretched = value;
        // Equal levels would divide by zero, so such a channel keeps its value. With low 100 and
        // high 150, 125 gives 6375 / 50 = 127.5, cut to 127, while 99 gives -5.1 and is clamped to
        // 0.
        if (low[c] != high[c])
            stretched =
                std::clamp(int(std::trunc(double((value - low[c]) * 255) / (high[c] - low[c]))), 0, 255);
        result |= TColor32(stretched) << (8 * c);
    }
    return result;
}

} // namespace

TEST(Histogram, CountsAndFindsLevels) {
    // Four values on each level: level 253 brings the sum to 1016 and 254 to 1020, just past the
    // 1019.98 that the high search needs.
    THistogram even;
    for (int level = 0; level < 256; ++level)
        for (int i = 0; i < 4; ++i)
            even.Increment(uint8_t(level));
    // The single values at 0 and 255 weigh too little to count: the low search needs 1.57 values
    // and passes level 0, and the high one needs 996.08 and finds 999 at level 150.
    const THistogram twoPeaks = HistogramOf({{0, 1}, {100, 499}, {150, 499}, {255, 1}});
    const THistogram allWhite = HistogramOf({{255, 50}});
    const THistogram exactShare = HistogramOf({{10, 254}, {200, 1}});
    const struct {
        const char* Name;
        const THistogram& Histogram;
        int Total, Low, High;
    } cases[] = {{"even", even, 1024, 0, 254},
                 {"two peaks", twoPeaks, 1000, 100, 150},
                 // The search stops at 254 even when every value is 255.
                 {"all white", allWhite, 50, 254, 254},
                 // 254 of 255 at level 10: the share equals the high threshold exactly, which is enough.
                 {"exact share", exactShare, 255, 10, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.Histogram.Total(), c.Total) << c.Name;
        EXPECT_EQ(c.Histogram.FindLevel(0.4), c.Low) << c.Name;
        EXPECT_EQ(c.Histogram.FindLevel(254), c.High) << c.Name;
    }
    // A copy, since the cases refer to twoPeaks itself. With nothing counted the search is
    // expected to give 0, not to run on to 254.
    THistogram cleared = twoPeaks;
    cleared.Clear();
    EXPECT_EQ(cleared.Total(), 0);
    EXPECT_EQ(cleared.FindLevel(254), 0);
}

TEST(StretchColors, StretchesEachChannelBetweenItsLowAndHighLevels) {
    // Red: low 100, high 150. Green: low 40, high 200. Blue: 0 throughout, nothing to stretch.
    const std::vector<uint8_t> red = Repeated({{0, 1}, {100, 498}, {125, 1}, {150, 499}, {255, 1}});
    // Like red, 1000 values with a lone one at each extreme that is too rare to set a level. The
    // value 120 lies halfway between 40 and 200, so it becomes 127.5, cut to 127.
    const std::vector<uint8_t> green = Repeated({{0, 1}, {40, 498}, {120, 1}, {200, 499}, {255, 1}});
    const std::vector<uint8_t> blue(red.size(), 0);
    // Alpha 9 goes in so that the 255 expected below shows that the stretch sets it.
    TBitmap32 picture = RowPicture(red, green, blue, 9);
    Stretch(picture);

    const std::map<uint8_t, uint8_t> redMap = {{0, 0}, {100, 0}, {125, 127}, {150, 255}, {255, 255}};
    const std::map<uint8_t, uint8_t> greenMap = {{0, 0}, {40, 0}, {120, 127}, {200, 255}, {255, 255}};
    for (size_t x = 0; x < red.size(); ++x) {
        const TColor32 pixel = picture.Bits()[x];
        ASSERT_EQ(RedComponent(pixel), redMap.at(red[x])) << x;
        ASSERT_EQ(GreenComponent(pixel), greenMap.at(green[x])) << x;
        ASSERT_EQ(BlueComponent(pixel), 0) << x;
        ASSERT_EQ(AlphaComponent(pixel), 255) << x;
    }
}

TEST(StretchColors, EvenSpreadAndOneDominantLevel) {
    // Green spreads evenly: low 0, high 254. Red is 255 throughout (both searches stop at 254) and blue one
    // flat level: those channels keep their values.
    std::vector<uint8_t> green;
    // Each level from 0 to 255 comes four times, giving the 1024 values that the other channels
    // match.
    for (int i = 0; i < 1024; ++i)
        green.push_back(uint8_t(i / 4));
    TBitmap32 picture = RowPicture(std::vector<uint8_t>(1024, 255), green, std::vector<uint8_t>(1024, 77), 0);
    Stretch(picture);
    // Scaling by 255 / 254 adds less than 1 up to level 253, which becomes 253.996 and is cut back
    // to 253. Level 254 becomes exactly 255, and 255 exceeds it and is clamped.
    for (size_t x = 0; x < green.size(); ++x)
        ASSERT_EQ(picture.Bits()[x], Color32(255, green[x] >= 254 ? 255 : green[x], 77, 255)) << x;
}

TEST(StretchColors, MatchesThePlainFormulaOnRandomPicturesInPlaceOrIntoANewPicture) {
    // A fixed seed gives the same pictures on every run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        // Values bunched around a random centre, so that the levels land anywhere.
        const int centre = int(random() % 256);
        const int spread = 1 + int(random() % 60);
        TBitmap32 picture;
        picture.SetSize(37, 29);
        std::vector<int> counts[3] = {std::vector<int>(256), std::vector<int>(256), std::vector<int>(256)};
        for (int p = 0; p < 37 * 29; ++p) {
            // Keeps a random alpha and clears the colours, which are then added with OR.
            TColor32 pixel = TColor32(random()) & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                // Offsets run from -spread to +spread. Near the ends the clamp piles values up on
                // 0 or 255: centre 250 with spread 20 reaches 270, stored as 255.
                const int value = std::clamp(centre + int(random() % (2 * spread + 1)) - spread, 0, 255);
                ++counts[c][size_t(value)];
                pixel |= TColor32(value) << (8 * c);
            }
            picture.Bits()[p] = pixel;
        }
        // Taken before the stretch, because an even round overwrites the picture.
        const std::vector<TColor32> before(picture.Bits(), picture.Bits() + 37 * 29);
        int low[3], high[3];
        for (int c = 0; c < 3; ++c) {
            low[c] = ReferenceLevel(counts[c], 0.4);
            high[c] = ReferenceLevel(counts[c], 254);
        }
        // Every other round writes into a new picture, which must leave the source as it was.
        TBitmap32 target;
        THistogram red, green, blue;
        const bool inPlace = round % 2 == 0;
        // Source and target may be the same picture. In odd rounds the target has no size yet, and
        // the checks below expect the call to give it one.
        StretchColors(picture, inPlace ? picture : target, red, green, blue, {});
        const TBitmap32& result = inPlace ? picture : target;
        ASSERT_EQ(result.Width(), 37);
        ASSERT_EQ(result.Height(), 29);
        for (size_t p = 0; p < before.size(); ++p) {
            ASSERT_EQ(result.Bits()[p], ReferenceStretch(before[p], low, high)) << "round " << round;
            if (!inPlace) {
                ASSERT_EQ(picture.Bits()[p], before[p]) << "round " << round;
            }
        }
    }
}

TEST(StretchColors, ReportsEveryRowUpTo100) {
    const struct {
        int Width, Height;
        // One report per finished row, rounded down: row 2 of 7 is 28.57 and reports 28. An empty
        // picture reports nothing.
        std::vector<int> Percents;
    } cases[] = {{3, 7, {14, 28, 42, 57, 71, 85, 100}}, {5, 1, {100}}, {0, 0, {}}};
    for (const auto& c : cases) {
        TBitmap32 picture;
        picture.SetSize(c.Width, c.Height);
        std::vector<int> percents;
        Stretch(picture, [&](int percent) { percents.push_back(percent); });
        EXPECT_EQ(percents, c.Percents) << c.Width << 'x' << c.Height;
    }
    TBitmap32 picture;
    picture.SetSize(2, 2);
    Stretch(picture); // no handler: nothing to call
    EXPECT_EQ(picture.Pixel(1, 1), Color32(0, 0, 0, 255));
}

TEST(StretchColors, FillsTheHistogramsAndLeavesAnEmptyPictureAlone) {
    TBitmap32 picture = RowPicture({1, 2, 2}, {3, 3, 3}, {4, 5, 6}, 0);
    // Starts with seven values at level 200, so the zero expected below shows that old counts are
    // cleared.
    THistogram red = HistogramOf({{200, 7}}), green, blue;
    StretchColors(picture, red, green, blue, {});
    EXPECT_EQ(red.Count(200), 0);
    // The counts describe the picture before the stretch. Red has low 1 and high 2, so its pixels
    // end as 0, 255 and 255, and counting afterwards would find no 2.
    EXPECT_EQ(red.Count(2), 2);
    EXPECT_EQ(green.Count(3), 3);
    EXPECT_EQ(blue.Total(), 3);

    // No size was set, so there are no pixels to count or stretch, and the call must cope with
    // that.
    TBitmap32 empty;
    StretchColors(empty, red, green, blue, {});
    EXPECT_TRUE(empty.Empty());
}
