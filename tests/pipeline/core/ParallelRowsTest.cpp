/*
 * Checks that splitting rows over threads changes nothing but the thread that does the work.
 * ForEachRowBand is driven directly first, with a visit counter for each row and a record of its
 * progress reports, and RowThreadCount is tested alone. The last tests run StretchColors and
 * ResampleWithKernel through StretchedOn and ResampledOn, which set the thread count for one call
 * and return plain pixels to hold against the one-thread result.
 */
#include "pipeline/core/ParallelRows.h"

#include "pipeline/adjust/HistogramLibrary.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampling.h"
#include "pipeline/core/ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace lumora;

namespace {

// Counts below the largest thread count of 8 leave threads without a row, and 17 divides evenly by
// none of 2, 3 and 8.
const int kRowCounts[] = {1, 2, 3, 5, 16, 17, 100, 4001};
const int kThreadCounts[] = {1, 2, 3, 8};

// A fixed seed gives the same pixels on each run, so a failure can be repeated.
TBitmap32 RandomPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    TBitmap32 picture;
    picture.SetSize(width, height);
    for (int p = 0; p < width * height; ++p)
        picture.Bits()[p] = TColor32(random());
    return picture;
}

std::vector<TColor32> PixelsOf(const TBitmap32& picture) {
    return {picture.Bits(), picture.Bits() + size_t(picture.Width()) * size_t(picture.Height())};
}

struct TStretchResult {
    std::vector<TColor32> Pixels;
    std::vector<int> Percents;
    THistogram Red, Green, Blue;
};

TStretchResult StretchedOn(int threadCount, const TBitmap32& picture) {
    // The override lasts as long as this object, so it needs a name: an unnamed temporary would
    // end before the stretch began.
    const TScopedRowThreads threads(threadCount);
    // StretchColors changes the bitmap it is given; the copy keeps the caller's picture the same
    // for the next thread count.
    TBitmap32 copy(picture);
    TStretchResult result;
    const std::thread::id caller = std::this_thread::get_id();
    StretchColors(copy, result.Red, result.Green, result.Blue, [&](int percent) {
        // Progress must arrive on the calling thread, which is also why the list can be filled
        // without a lock.
        EXPECT_EQ(std::this_thread::get_id(), caller);
        result.Percents.push_back(percent);
    });
    result.Pixels = PixelsOf(copy);
    return result;
}

std::vector<TColor32> ResampledOn(int threadCount, const TBitmap32& source, int width, int height) {
    const TScopedRowThreads threads(threadCount);
    TBitmap32 destination;
    destination.SetSize(width, height);
    ResampleWithKernel(TLanczosKernel(3), source, destination);
    return PixelsOf(destination);
}

} // namespace

TEST(ForEachRowBand, WorksEveryRowOnceAndReportsRisingLeadingRows) {
    for (int rowCount : kRowCounts) {
        for (int threadCount : kThreadCounts) {
            // Bands on different threads count here at the same time, hence the atomics. They
            // start at zero, so a missed row shows as 0 and a row worked twice as 2.
            std::vector<std::atomic<int>> visits(static_cast<size_t>(rowCount));
            std::atomic<bool> threadsInRange = true;
            std::vector<int> reports;
            const std::thread::id caller = std::this_thread::get_id();
            bool reportsOnCaller = true;
            ForEachRowBand(
                rowCount, threadCount,
                [&](TRowBand band) {
                    // Band rules: the thread number lies from 0 up to but not including
                    // threadCount, End is one past the last row, and no band is empty.
                    if (band.Thread < 0 || band.Thread >= threadCount || band.First >= band.End)
                        threadsInRange = false;
                    for (int y = band.First; y < band.End; ++y)
                        ++visits[size_t(y)];
                },
                [&](int doneRows) {
                    reportsOnCaller = reportsOnCaller && std::this_thread::get_id() == caller;
                    // Every row reported done is done.
                    for (int y = 0; y < doneRows; ++y)
                        EXPECT_EQ(visits[size_t(y)], 1) << rowCount << " rows, row " << y;
                    reports.push_back(doneRows);
                });
            const auto label = testing::Message() << rowCount << " rows on " << threadCount << " threads";
            for (int y = 0; y < rowCount; ++y)
                ASSERT_EQ(visits[size_t(y)], 1) << label << ", row " << y;
            EXPECT_TRUE(threadsInRange) << label;
            EXPECT_TRUE(reportsOnCaller) << label;
            ASSERT_FALSE(reports.empty()) << label;
            // The sort check alone would let 4, 4, 8 pass; finding no equal neighbours as well
            // makes the reports strictly rising.
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()) &&
                        std::adjacent_find(reports.begin(), reports.end()) == reports.end())
                << label;
            // The last report must cover all the rows, or progress would stop short of the end.
            EXPECT_EQ(reports.back(), rowCount) << label;
        }
    }
    bool called = false;
    // With no rows, neither the work nor the progress function may be called.
    ForEachRowBand(
        0, 2, [&](TRowBand) { called = true; }, [&](int) { called = true; });
    EXPECT_FALSE(called);
}

TEST(ForEachRowBand, RethrowsTheFirstErrorOnTheCallingThread) {
    for (int threadCount : kThreadCounts) {
        std::atomic<int> bands = 0;
        EXPECT_THROW(ForEachRowBand(100, threadCount,
                                    [&](TRowBand band) {
                                        ++bands;
                                        // Each row belongs to one band, so exactly one band
                                        // throws, whatever the split.
                                        if (band.First <= 50 && 50 < band.End)
                                            throw std::runtime_error("row 50");
                                    }),
                     std::runtime_error)
            << threadCount;
        // Only a lower bound, since how many other bands run besides the failing one is left open.
        EXPECT_GT(bands, 0);
    }
}

TEST(RowThreadCount, OneForSmallPicturesAtMostOnePerRowAndScopedOverrides) {
    // Without an override the pixel count decides: 10,000 pixels stay on one thread, while 24
    // million get one for each processor. The row count caps it, so a single row of 2^30 pixels
    // still gets one.
    EXPECT_EQ(RowThreadCount(100, 100 * 100), 1);
    EXPECT_EQ(RowThreadCount(4000, 6000 * 4000), ProcessorCount());
    EXPECT_EQ(RowThreadCount(1, 1 << 30), 1);
    {
        const TScopedRowThreads outer(3);
        // An override replaces the rule about size, so even 100 pixels get three threads, but the
        // cap of one thread per row still holds: two rows get two.
        EXPECT_EQ(RowThreadCount(100, 100), 3);
        EXPECT_EQ(RowThreadCount(2, 100), 2);
        {
            // The inner override hides the outer one until its scope ends; then 3 applies again,
            // and after both the size decides once more.
            const TScopedRowThreads inner(1);
            EXPECT_EQ(RowThreadCount(4000, 6000 * 4000), 1);
        }
        EXPECT_EQ(RowThreadCount(100, 100), 3);
    }
    EXPECT_EQ(RowThreadCount(100, 100 * 100), 1);
}

// The split must not change a byte: each threaded result is held to the one-thread result, on sizes with
// fewer rows than threads and rows that do not divide evenly.
TEST(ThreadedRows, StretchEqualsOneThreadWithTheSameHistogramsAndProgress) {
    const struct { int Width, Height; } sizes[] = {{1, 1}, {7, 1}, {5, 2}, {3, 7}, {37, 29}, {640, 481}};
    uint32_t seed = 1;
    for (const auto& s : sizes) {
        // Values bunched, so that the stretch moves them.
        TBitmap32 picture = RandomPicture(s.Width, s.Height, seed++);
        // The mask keeps the top byte and the low six bits of the other three, and adding 0x30
        // moves those to 48 through 111. For example 0xFF becomes 0x3F and then 0x6F. No sum
        // exceeds a byte, so nothing carries into the neighbouring channel.
        for (int p = 0; p < s.Width * s.Height; ++p)
            picture.Bits()[p] = (picture.Bits()[p] & 0xFF3F3F3Fu) + 0x00303030u;
        const TStretchResult single = StretchedOn(1, picture);
        for (int threadCount : {2, 3, 8}) {
            const TStretchResult threaded = StretchedOn(threadCount, picture);
            const auto label = testing::Message()
                               << s.Width << 'x' << s.Height << " on " << threadCount << " threads";
            ASSERT_EQ(threaded.Pixels, single.Pixels) << label;
            // The list of percentages must match too, so progress may not depend on how the rows
            // were split.
            EXPECT_EQ(threaded.Percents, single.Percents) << label;
            // The level is an int because a uint8_t would wrap from 255 to 0 and the loop would
            // never end.
            for (int level = 0; level < 256; ++level) {
                ASSERT_EQ(threaded.Red.Count(uint8_t(level)), single.Red.Count(uint8_t(level))) << label;
                ASSERT_EQ(threaded.Green.Count(uint8_t(level)), single.Green.Count(uint8_t(level))) << label;
                ASSERT_EQ(threaded.Blue.Count(uint8_t(level)), single.Blue.Count(uint8_t(level))) << label;
            }
        }
    }
}

TEST(ThreadedRows, ResampleEqualsOneThread) {
    // The pairs cover shrinking and enlarging in both directions: 23 columns grow to 50, and one
    // row grows to three. Several results have fewer rows than threads, and 233 rows divide evenly
    // by none of the thread counts.
    const struct {
        int SrcWidth, SrcHeight, DstWidth, DstHeight;
    } sizes[] = {{37, 23, 11, 1}, {23, 37, 50, 2}, {9, 1, 4, 3}, {40, 30, 13, 7}, {1000, 700, 333, 233}};
    uint32_t seed = 100;
    for (const auto& s : sizes) {
        const TBitmap32 source = RandomPicture(s.SrcWidth, s.SrcHeight, seed++);
        const std::vector<TColor32> single = ResampledOn(1, source, s.DstWidth, s.DstHeight);
        for (int threadCount : {2, 3, 8})
            ASSERT_EQ(ResampledOn(threadCount, source, s.DstWidth, s.DstHeight), single)
                << s.SrcWidth << 'x' << s.SrcHeight << " to " << s.DstWidth << 'x' << s.DstHeight << " on "
                << threadCount << " threads";
    }
}
