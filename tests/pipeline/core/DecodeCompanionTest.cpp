#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/core/ProcessorCount.h"
#include "pipeline/core/WorkerPool.h"
#include "pipeline/formats/jpeg/JpegDecoder.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/Meeting.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

using namespace lumora;
using namespace lumora::test;

namespace {

TLevelCounts CountedRowByRow(const TBitmap32& picture) {
    TLevelCounter counter;
    for (int y = 0; y < picture.Height(); ++y)
        counter.CountRow(picture.ScanLine(y), picture.Width());
    TLevelCounts counts;
    counter.AddTo(counts);
    return counts;
}

bool operator==(const TLevelCounts& a, const TLevelCounts& b) {
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

// 2.3 million pixels: over the size at which the decoder takes a companion. An odd number of rows leaves a
// last batch of rows shorter than the others.
const std::vector<uint8_t>& LargeJpeg() {
    static const std::vector<uint8_t> jpeg = EncodeJpeg(GradientPicture(2000, 1153));
    return jpeg;
}

// Keeps every worker of the shared pool busy while it lives, as pictures side by side do.
class TBusyPool {
  public:
    TBusyPool()
        : FWorkers(TWorkerPool::Shared().ThreadCount()), FAllBusy(FWorkers + 1),
          FOffer(
              TWorkerPool::Shared(), FWorkers,
              [this](int) {
                  FAllBusy.Arrive();
                  FReleased.wait(false);
              },
              TWorkerPool::TTurnout::AllWanted) {
        EXPECT_TRUE(FAllBusy.Arrive());
    }
    ~TBusyPool() {
        FReleased = true;
        FReleased.notify_all();
    }
    TBusyPool(const TBusyPool&) = delete;
    TBusyPool& operator=(const TBusyPool&) = delete;

  private:
    const int FWorkers;
    TMeeting FAllBusy;
    std::atomic<bool> FReleased = false;
    const TWorkerPool::TOffer FOffer; // last, so that it ends first, once the workers are released
};

} // namespace

// Whether a free worker comes to count beside the decoder, or none is free and the decoder counts alone.
TEST(DecodeCompanion, ALargePictureComesWithTheLevelCountsOfItsPixels) {
    if (ProcessorCount() < 2) GTEST_SKIP() << "a machine of one core gets no companion";
    for (const bool poolBusy : {false, true}) {
        std::optional<TBusyPool> busy;
        if (poolBusy) busy.emplace();
        for (int run = 0; run < 5; ++run) { // the decoder and its companion meet at a different row each time
            std::optional<TLevelCounts> levels;
            const TBitmap32 picture = DecodeJpeg(LargeJpeg(), {}, &levels);
            ASSERT_TRUE(levels.has_value()) << poolBusy;
            EXPECT_TRUE(*levels == CountedRowByRow(picture)) << poolBusy;
        }
    }
}

TEST(DecodeCompanion, NoCountsForASmallPictureOrWhenNoneAreAsked) {
    std::optional<TLevelCounts> levels = TLevelCounts{};
    DecodeJpeg(EncodeJpeg(GradientPicture(64, 48)), {}, &levels);
    EXPECT_FALSE(levels.has_value());
    EXPECT_EQ(DecodeJpeg(LargeJpeg(), {}).Width(), 2000); // and nothing is counted
}

TEST(DecodeCompanion, APictureCutShortInItsRowsFailsWithoutLeavingTheCompanionBehind) {
    std::vector<uint8_t> cut = LargeJpeg();
    cut.resize(cut.size() * 9 / 10); // enough data for the frame to pass as whole until its rows run out
    std::optional<TLevelCounts> levels = TLevelCounts{};
    try {
        DecodeJpeg(cut, {}, &levels);
        ADD_FAILURE() << "a picture cut short was decoded";
    } catch (const ELumoraError& error) {
        EXPECT_NE(std::string(error.what()).find("Premature end"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(levels.has_value());
}

// A picture stored turned is laid upright as it is decoded, a strip of rows at a time: exactly the stored
// picture turned, with the levels counted on the way (they do not depend on the turn).
TEST(DecodeCompanion, ATurnedPictureIsLaidUprightAsItIsReadWithItsLevelsCounted) {
    for (const auto& [width, height] : {std::pair{517, 75}, std::pair{40, 333}}) {
        const std::vector<uint8_t> stream = EncodeJpeg(GradientPicture(width, height));
        const TBitmap32 stored = DecodeJpeg(stream, {});
        for (uint32_t orientation = 2; orientation <= 8; ++orientation) {
            const std::string label = std::to_string(width) + " x " + std::to_string(height) + ", orientation " +
                                      std::to_string(orientation);
            TBitmap32 expected(stored);
            TurnUpright(expected, orientation);
            std::optional<TLevelCounts> levels;
            const TBitmap32 turned = DecodeJpeg(stream, {}, &levels, orientation);
            ASSERT_EQ(turned.Width(), expected.Width()) << label;
            ASSERT_EQ(turned.Height(), expected.Height()) << label;
            EXPECT_TRUE(std::equal(turned.Bits(), turned.Bits() + size_t(width) * height, expected.Bits())) << label;
            ASSERT_TRUE(levels) << label;
            EXPECT_TRUE(*levels == CountedRowByRow(stored)) << label;
        }
    }
}
