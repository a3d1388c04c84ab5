#include "pipeline/adjust/AreaAverage.h"

#include "pipeline/adjust/CubicKernel.h"
#include "pipeline/adjust/Resampler.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

TBitmap32 Picture(int width, int height, const std::vector<TColor32>& pixels) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    std::copy(pixels.begin(), pixels.end(), picture.Bits());
    return picture;
}

} // namespace

// Blocks at the right and bottom edges are partial and average only what they cover; each channel, alpha
// included, rounds to nearest.
TEST(ShrinkByAveraging, AveragesEachBlockRoundingToNearest) {
    const TBitmap32 picture = Picture(3, 3,
                                      {Color32(0, 0, 0, 0), Color32(1, 2, 3, 4), Color32(9, 8, 7, 6),
                                       Color32(255, 255, 255, 255), Color32(0, 1, 0, 255), Color32(1, 0, 0, 0),
                                       Color32(10, 20, 30, 40), Color32(11, 21, 31, 41), Color32(5, 5, 5, 5)});
    const TBitmap32 smaller = ShrinkByAveraging(picture, 2);
    ASSERT_EQ(smaller.Width(), 2);
    ASSERT_EQ(smaller.Height(), 2);
    // (0+1+255+0)/4 = 64, (0+2+255+1)/4 = 64.5 -> 65 (half rounds up), (0+3+255+0)/4 = 64.5 -> 65,
    // (0+4+255+255)/4 = 128.5 -> 129
    EXPECT_EQ(smaller.Pixel(0, 0), Color32(64, 65, 65, 129));
    EXPECT_EQ(smaller.Pixel(1, 0), Color32(5, 4, 4, 3));       // (9+1)/2, (8+0)/2, (7+0)/2, (6+0)/2
    EXPECT_EQ(smaller.Pixel(0, 1), Color32(11, 21, 31, 41));   // 10.5 -> 11, 20.5 -> 21 ...
    EXPECT_EQ(smaller.Pixel(1, 1), Color32(5, 5, 5, 5));
}

// The largest factor sums a whole block of white without one channel spilling into the next; the result
// keeps the picture's resampler for the preview's kernel.
TEST(ShrinkByAveraging, LargestFactorOverWhiteKeepsWhiteAndTheResampler) {
    TBitmap32 picture;
    picture.SetSize(kMaxAveragingFactor * 2, kMaxAveragingFactor);
    std::fill_n(picture.Bits(), kMaxAveragingFactor * kMaxAveragingFactor * 2, Color32(255, 255, 255, 255));
    picture.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TCubicKernel>(-0.5f)));
    const TBitmap32 smaller = ShrinkByAveraging(picture, kMaxAveragingFactor);
    ASSERT_EQ(smaller.Width(), 2);
    ASSERT_EQ(smaller.Height(), 1);
    EXPECT_EQ(smaller.Pixel(0, 0), Color32(255, 255, 255, 255));
    EXPECT_EQ(smaller.Pixel(1, 0), Color32(255, 255, 255, 255));
    EXPECT_NE(dynamic_cast<const TKernelResampler*>(&smaller.Resampler()), nullptr);
}
