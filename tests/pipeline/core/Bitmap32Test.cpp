/*
 * Checks how TBitmap32 copies, clears, limits its size and reuses pixel memory.
 * PictureWithSettings builds a small bitmap with its settings filled in, and KernelOf reaches
 * through its resampler to the kernel, so the copy tests can compare both. The last two tests
 * depend on pixel blocks kept after a bitmap is destroyed: they empty that store first and use
 * inner scopes to decide when a block goes back to it.
 */
#include "pipeline/core/Bitmap32.h"

#include "pipeline/adjust/CubicKernel.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/core/NearestResampler.h"
#include "pipeline/core/PictureLimits.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

TBitmap32 PictureWithSettings() {
    TBitmap32 bitmap;
    bitmap.SetSize(3, 2);
    // The four arguments grow differently, so pixel 5 gets 5, 50, 100 and 105, and a shifted pixel
    // or swapped channel shows. The fourth starts at 100, which keeps pixel 0 from being zero;
    // CopiesAreIndependent relies on that.
    for (int i = 0; i < 6; ++i)
        bitmap.Bits()[i] = Color32(uint8_t(i), uint8_t(10 * i), uint8_t(20 * i), uint8_t(100 + i));
    bitmap.DrawMode = TDrawMode::dmBlend;
    bitmap.CombineMode = TCombineMode::cmMerge;
    bitmap.WrapMode = TWrapMode::wmMirror;
    bitmap.MasterAlpha = 77;
    bitmap.OuterColor = 0x12345678;
    bitmap.Font = TFont{"Tahoma", 14, Color32(255, 255, 255), true, false, true};
    bitmap.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(4)));
    return bitmap;
}

// The cast to a reference throws std::bad_cast when the resampler is of another class, which fails
// the calling test. The kernel returned still belongs to the bitmap's resampler, so it must not
// outlive it.
const TCustomKernel& KernelOf(const TBitmap32& bitmap) {
    return dynamic_cast<const TKernelResampler&>(bitmap.Resampler()).Kernel();
}

} // namespace

TEST(Bitmap32, AssignCarriesPixelsSettingsFontAndResamplerWithKernel) {
    const TBitmap32 source = PictureWithSettings();
    TBitmap32 target;
    // A larger size than the source's, so Assign has to replace the dimensions as well as the
    // pixels.
    target.SetSize(9, 9);
    target.Assign(&source);

    ASSERT_EQ(target.Width(), 3);
    ASSERT_EQ(target.Height(), 2);
    EXPECT_TRUE(std::equal(source.Bits(), source.Bits() + 6, target.Bits()));
    EXPECT_EQ(target.DrawMode, TDrawMode::dmBlend);
    EXPECT_EQ(target.CombineMode, TCombineMode::cmMerge);
    EXPECT_EQ(target.WrapMode, TWrapMode::wmMirror);
    EXPECT_EQ(target.MasterAlpha, 77);
    EXPECT_EQ(target.OuterColor, 0x12345678u);
    EXPECT_EQ(target.Font, source.Font);
    const auto& kernel = dynamic_cast<const TLanczosKernel&>(KernelOf(target));
    EXPECT_EQ(kernel.GetWidth(), 4);
    EXPECT_NE(&kernel, &KernelOf(source)) << "the kernel is copied, not shared";
}

TEST(Bitmap32, AssignReplacesResamplerOfAnotherClassAndKeepsCubicCoefficient) {
    TBitmap32 source;
    source.SetSize(1, 1);
    source.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TCubicKernel>(-0.75f)));
    TBitmap32 target; // starts with the nearest-neighbour resampler
    ASSERT_NE(dynamic_cast<const TNearestResampler*>(&target.Resampler()), nullptr);

    target.Assign(&source);
    // -0.75 is exact in binary floating point, so plain equality is enough here.
    EXPECT_EQ(dynamic_cast<const TCubicKernel&>(KernelOf(target)).Coeff(), -0.75f);
}

TEST(Bitmap32, AssigningNothingClearsButKeepsTheResampler) {
    TBitmap32 target = PictureWithSettings();
    target.Assign(nullptr);
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(target.Width(), 0);
    EXPECT_EQ(target.Height(), 0);
    EXPECT_EQ(dynamic_cast<const TLanczosKernel&>(KernelOf(target)).GetWidth(), 4);
}

TEST(Bitmap32, CopiesAreIndependent) {
    const TBitmap32 source = PictureWithSettings();
    TBitmap32 copy(source);
    copy.SetPixel(0, 0, 0);
    EXPECT_NE(source.Pixel(0, 0), 0u);
}

TEST(Bitmap32, SizeAboveThePixelLimitFailsNamingTheLimit) {
    TBitmap32 bitmap;
    try {
        // The product is 10,000,000,000, which in 32 bits would wrap to 1,410,065,408, still a
        // positive number. The limit has to be checked on a wider product.
        bitmap.SetSize(100000, 100000);
        FAIL() << "no error";
    } catch (const ELumoraError& error) {
        EXPECT_NE(std::string(error.what()).find("MaxPicturePixels"), std::string::npos) << error.what();
    }
    EXPECT_THROW(bitmap.SetSize(-1, 5), ELumoraError);
    // Neither failed call may leave a size behind.
    EXPECT_TRUE(bitmap.Empty());
}

// The memory of a large picture freed is handed to the next one that fits in it: cleared for SetSize, which
// promises zeros, and as left for SetSizeForOverwrite.
TEST(Bitmap32, LargePictureMemoryIsReusedAndClearedWhenZerosArePromised) {
    constexpr int kWidth = 3000, kHeight = 1000; // 12 MB
    FreeKeptPixels(); // blocks other tests left would be candidates too
    const TColor32* firstBlock = nullptr;
    {
        // The inner scope destroys the bitmap, which is what hands its block back. firstBlock is
        // afterwards only compared as an address, never read through.
        TBitmap32 first;
        first.SetSize(kWidth, kHeight);
        std::fill_n(first.Bits(), kWidth * kHeight, Color32(1, 2, 3));
        firstBlock = first.Bits();
    }
    {
        TBitmap32 overwritten;
        // One column less needs 11,996,000 bytes instead of 12,000,000, so the block must be found
        // by fitting, not by an equal size.
        overwritten.SetSizeForOverwrite(kWidth - 1, kHeight);
        EXPECT_EQ(overwritten.Bits(), firstBlock);
    }
    TBitmap32 zeroed;
    // The full width again: the block must still count with its whole size after serving a smaller
    // picture, and the old colour in it must be gone.
    zeroed.SetSize(kWidth, kHeight);
    EXPECT_EQ(zeroed.Bits(), firstBlock);
    EXPECT_EQ(std::count(zeroed.Bits(), zeroed.Bits() + kWidth * kHeight, TColor32(0)), kWidth * kHeight);
}

// A picture larger than every kept block grows one: all of it is there, and cleared when zeros are promised.
TEST(Bitmap32, APictureLargerThanTheKeptBlocksGetsOneGrownAndCleared) {
    constexpr int kWidth = 3000, kSmallHeight = 1000, kLargeHeight = 2500; // 12 MB, then 30 MB
    FreeKeptPixels();
    {
        TBitmap32 small;
        small.SetSize(kWidth, kSmallHeight);
        std::fill_n(small.Bits(), kWidth * kSmallHeight, Color32(1, 2, 3));
    }
    TBitmap32 large;
    large.SetSize(kWidth, kLargeHeight);
    EXPECT_EQ(std::count(large.Bits(), large.Bits() + kWidth * kLargeHeight, TColor32(0)), kWidth * kLargeHeight);
    // Writing the very last pixel shows that the end of the grown block is really usable.
    large.ScanLine(kLargeHeight - 1)[kWidth - 1] = Color32(4, 5, 6);
    FreeKeptPixels();
}
