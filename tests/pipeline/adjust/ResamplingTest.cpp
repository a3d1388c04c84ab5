/*
 * Holds the library's resampling to exact equality with a slow reference: float by float for
 * kernels, tap by tap for mapping tables, pixel by pixel for whole pictures. The reference works
 * in layers. A kernel function feeds ReferenceTaps, which makes integer weights adding up to 256;
 * ReferenceSums applies them down the columns and then along the rows; ReferenceResample clips the
 * sums and scales them to bytes. The DrawTo tests cover the entry point that takes the resampler
 * from the source picture. Because equality is exact, a change to the library's arithmetic, even
 * to the order of its float operations, needs the same change here.
 */
#include "pipeline/adjust/Resampling.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/adjust/CubicKernel.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/MappingTable.h"
#include "pipeline/adjust/Resampler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace lumora;

namespace {

// A plain implementation of the resampling, written straight from its formulas, to hold the fast code to.

float ReferenceCubic(float x) {
    // Must equal the parameter that KernelCases gives TCubicKernel, or the two curves part.
    const float a = -0.5f;
    const float ax = x < 0 ? -x : x;
    // Inner piece: at 0.5 it gives 1.5 * 0.125 - 2.5 * 0.25 + 1 = 0.5625. Regrouping the terms
    // could change the last bit, which the exact comparison would report.
    if (ax < 1) {
        const float square = ax * ax;
        const float cube = square * ax;
        const float first = (a + 2) * cube;
        const float second = (a + 3) * square;
        return first - second + 1;
    }
    // Outer piece, the negative lobe: at 1.5 the bracket is 3.375 - 11.25 + 12 - 4 = 0.125, which
    // gives -0.0625. Both pieces are 0 at distance 1 and this one is 0 again at 2, so the curve
    // has no jumps.
    if (ax < 2) {
        const float square = ax * ax;
        const float cube = square * ax;
        const float inner = cube - 5 * square + 8 * ax - 4;
        return a * inner;
    }
    return 0;
}

float ReferenceSinc(float t) {
    // The quotient below would be 0 / 0 here, a NaN; 1 is its limit.
    if (t == 0) return 1;
    const float pi = float(std::numbers::pi);
    const float angle = pi * t;
    return sinf(angle) / angle;
}

float ReferenceLanczos3(float x) {
    // The product of the two sincs does not end by itself at 3, so the window has to be cut off
    // explicitly.
    if (std::fabs(x) >= 3) return 0;
    return ReferenceSinc(x) * ReferenceSinc(x / 3);
}

// Pairs a library kernel with the plain function it must equal. Width is the kernel's reach in
// source pixels at full size; ReferenceTaps takes it from here and does not ask the kernel, so it
// has to agree with GetWidth().
struct TKernelCase {
    const char* Name;
    std::shared_ptr<const TCustomKernel> Kernel;
    float (*Reference)(float);
    int Width;
};

// The order matters: the DrawTo test with the Lanczos resampler picks its reference by index 1.
std::vector<TKernelCase> KernelCases() {
    return {{"cubic", std::make_shared<TCubicKernel>(-0.5f), ReferenceCubic, 2},
            {"lanczos", std::make_shared<TLanczosKernel>(3), ReferenceLanczos3, 3}};
}

using TTapList = std::vector<TMappingTap>;

// Weights for destination position i, in 1/256 units, in rising order of source position.
// Positions beyond an edge are clamped but not merged, so one index can occur several times: 4 to
// 2 at index 0 yields four taps on pixel 0. The order and the repeats count, because the table is
// compared tap for tap.
TTapList ReferenceTaps(const TKernelCase& kernel, int srcLen, int dstLen, int i) {
    // With one source pixel every position would clamp to 0; the table holds one full-weight tap
    // instead of a run of partial ones.
    if (srcLen == 1) return {{0, 256}};
    const float scale = float(dstLen) / float(srcLen);
    const float inv = 1.0f / scale;
    const bool shrinking = scale < 1;
    // When shrinking, the kernel is stretched to cover all the source pixels that fall into one
    // destination pixel: 4 to 2 with the cubic kernel reaches 2 * 2 = 4 pixels to each side.
    const float support = shrinking ? float(kernel.Width) * inv : float(kernel.Width);
    // Pixel centres lie at half positions, hence the two halves: for 4 to 2, index 0 is centred at
    // 0.5 * 2 - 0.5 = 0.5, midway between source pixels 0 and 1.
    const float center = (float(i) + 0.5f) * inv - 0.5f;
    TTapList taps;
    int sum = 0;
    for (int j = int(std::floor(center - support)); j <= int(std::ceil(center + support)); ++j) {
        float weight;
        if (shrinking) {
            const float argument = (center - float(j)) * scale;
            // The extra factor scale makes up for the larger number of taps. For 4 to 2, pixel 0
            // has the argument 0.25, the kernel gives 0.8671875, and times 256 * 0.5 that is 111.
            weight = kernel.Reference(argument) * 256 * scale;
        } else {
            weight = kernel.Reference(center - float(j)) * 256;
        }
        const int rounded = int(std::nearbyint(weight));
        // Zero weights are dropped before the middle tap is chosen below; keeping them would move
        // the correction to another tap.
        if (rounded != 0) {
            taps.push_back({std::clamp(j, 0, srcLen - 1), rounded});
            sum += rounded;
        }
    }
    // A very strong reduction can round every weight to 0. For 6000 to 1 the largest is about 256
    // / 6000 = 0.04, so the pixel at floor(2999.5) = 2999 takes the full weight.
    if (taps.empty()) return {{int(std::floor(center)), 256}};
    // Rounding can leave the sum a little off 256; the middle tap, the left one of two, absorbs
    // the difference. Without this a plain area would change its brightness.
    taps[(taps.size() - 1) / 2].Weight -= sum - 256;
    return taps;
}

TTapList TapsOf(const TMappingTable& table, int i) {
    const auto taps = table.Taps(i);
    return {taps.begin(), taps.end()};
}

// Channel sums before clipping, per destination pixel and channel (blue first): for each destination row,
// the vertical pass over every source column, then the horizontal pass.
std::vector<int64_t> ReferenceSums(const TKernelCase& kernel, const TBitmap32& source, int width,
                                   int height) {
    // The column taps do not depend on the row, so they are worked out once for all rows.
    std::vector<TTapList> columnTaps;
    for (int i = 0; i < width; ++i)
        columnTaps.push_back(ReferenceTaps(kernel, source.Width(), width, i));
    std::vector<int64_t> sums;
    // Four unclipped channel sums per source column. They carry a factor of 256 and may be
    // negative; clipping them between the passes would give different pixels.
    std::vector<int64_t> vertical(size_t(source.Width()) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(vertical.begin(), vertical.end(), 0);
        for (const TMappingTap& row : ReferenceTaps(kernel, source.Height(), height, y))
            for (int x = 0; x < source.Width(); ++x)
                for (int c = 0; c < 4; ++c)
                    vertical[size_t(4 * x + c)] +=
                        row.Weight * int64_t((source.Pixel(x, row.Index) >> (8 * c)) & 0xFF);
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 4; ++c) {
                int64_t total = 0;
                for (const TMappingTap& column : columnTaps[size_t(i)])
                    total += column.Weight * vertical[size_t(4 * column.Index + c)];
                // Both passes multiply by 256, so a total carries a factor of 65536.
                sums.push_back(total);
            }
        }
    }
    return sums;
}

std::vector<TColor32> ReferenceResample(const TKernelCase& kernel, const TBitmap32& source, int width,
                                        int height) {
    const std::vector<int64_t> sums = ReferenceSums(kernel, source, width, height);
    std::vector<TColor32> pixels;
    for (size_t p = 0; p < sums.size(); p += 4) {
        TColor32 pixel = 0;
        for (size_t c = 0; c < 4; ++c) {
            // Clipping comes before the division and the fraction is cut, not rounded: 254.9 *
            // 65536 becomes 254, a negative sum 0. The upper limit divides to exactly 255, so no
            // channel spills into its neighbour.
            const int64_t clipped = std::clamp<int64_t>(sums[p + c], 0, 255 * 65536);
            pixel |= TColor32(clipped / 65536) << (8 * c);
        }
        pixels.push_back(pixel);
    }
    return pixels;
}

std::vector<TColor32> PixelsOf(const TBitmap32& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height())};
}

// The same seed gives the same picture on every run. All 32 bits are random, so the alpha channel
// is tested like the colours.
TBitmap32 RandomPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    TBitmap32 picture;
    picture.SetSize(width, height);
    for (TColor32& pixel : std::span(picture.Bits(), size_t(width) * size_t(height)))
        pixel = TColor32(random());
    return picture;
}

TBitmap32 ResampledWith(const TCustomKernel& kernel, const TBitmap32& source, int width, int height) {
    TBitmap32 destination;
    // The destination's size sets the scale, so it must be set before the call.
    destination.SetSize(width, height);
    ResampleWithKernel(kernel, source, destination);
    return destination;
}

} // namespace

TEST(ResamplingKernels, EvaluateInSinglePrecisionInTheOrderOfTheFormula) {
    for (const TKernelCase& kernel : KernelCases()) {
        // Every 1/4096 over the support and beyond, plus arguments that are not so round.
        for (int k = -4 * 4096; k <= 4 * 4096; ++k) {
            // Dividing by a power of two is exact, so whole distances are hit precisely, including
            // 0 and the joints and ends of the kernels. The range of -4 to 4 goes past the wider
            // support of 3.
            const float x = float(k) / 4096;
            ASSERT_EQ(kernel.Kernel->Filter(x), kernel.Reference(x)) << kernel.Name << " at " << x;
            const float odd = x * 1.0001237f;
            ASSERT_EQ(kernel.Kernel->Filter(odd), kernel.Reference(odd)) << kernel.Name << " at " << odd;
        }
    }
}

TEST(MappingTable, WorkedExamplesTapForTap) {
    const TCubicKernel cubic(-0.5f);
    const struct {
        // In the first case the centre 0.5 lies midway between two pixels, so the weights mirror
        // each other: 2 * (111 + 29 - 9 - 3) = 256, and nothing needs correcting.
        int SrcLen, DstLen, DstIndex;
        TTapList Taps;
    } cases[] = {
        {4, 2, 0, {{0, -3}, {0, -9}, {0, 29}, {0, 111}, {1, 111}, {2, 29}, {3, -9}, {3, -3}}},
        // Rounded weights -11, 26, 140, 107, -7 add up to 255: the missing 1 goes to position 4 div 2.
        {5, 3, 0, {{0, -11}, {0, 26}, {0, 141}, {1, 107}, {3, -7}}},
        {1, 3, 2, {{0, 256}}},
    };
    for (const auto& c : cases) {
        const TMappingTable table(cubic, c.SrcLen, c.DstLen);
        EXPECT_EQ(TapsOf(table, c.DstIndex), c.Taps) << c.SrcLen << " to " << c.DstLen;
    }
}

TEST(MappingTable, MatchesThePlainFormulaForSmallAndCameraLengths) {
    std::vector<std::pair<int, int>> lengths;
    for (int srcLen = 1; srcLen <= 40; ++srcLen)
        for (int dstLen = 1; dstLen <= 40; ++dstLen)
            lengths.emplace_back(srcLen, dstLen);
    // 24-megapixel sides fitted within 800 x 800, and previews enlarging small pictures.
    lengths.insert(lengths.end(), {{6000, 800}, {4000, 533}, {4000, 800}, {6000, 1}, {133, 300}, {7, 1000}});
    // The pair 6000 to 1 reaches the fallback with a single tap. The sum and index checks look
    // redundant beside the comparison, but they would also catch a mistake shared by the table and
    // the reference.
    for (const TKernelCase& kernel : KernelCases()) {
        for (const auto& [srcLen, dstLen] : lengths) {
            const TMappingTable table(*kernel.Kernel, srcLen, dstLen);
            for (int i = 0; i < dstLen; ++i) {
                const TTapList taps = TapsOf(table, i);
                ASSERT_EQ(taps, ReferenceTaps(kernel, srcLen, dstLen, i))
                    << kernel.Name << ' ' << srcLen << " to " << dstLen << " index " << i;
                int sum = 0;
                for (const TMappingTap& tap : taps) {
                    sum += tap.Weight;
                    ASSERT_TRUE(tap.Index >= 0 && tap.Index < srcLen);
                }
                ASSERT_EQ(sum, 256);
            }
        }
    }
}

TEST(ResampleWithKernel, MatchesThePlainImplementationOnRandomPictures) {
    // The sizes mix the directions: shrinking or enlarging on both axes, one axis kept (40 to 40),
    // one shrunk while the other grows (17 to 3 with 13 to 29), a single source row or column, and
    // a single destination pixel.
    const struct {
        int SrcWidth, SrcHeight, DstWidth, DstHeight;
    } sizes[] = {{37, 23, 11, 7}, {23, 37, 50, 61}, {1, 9, 5, 3},   {9, 1, 4, 6},
                 {40, 30, 40, 7}, {17, 13, 3, 29},  {64, 48, 1, 1}, {300, 200, 150, 100}};
    uint32_t seed = 1;
    for (const TKernelCase& kernel : KernelCases()) {
        for (const auto& s : sizes) {
            // Each case gets its own picture through the running seed.
            const TBitmap32 source = RandomPicture(s.SrcWidth, s.SrcHeight, seed++);
            const TBitmap32 result = ResampledWith(*kernel.Kernel, source, s.DstWidth, s.DstHeight);
            ASSERT_EQ(PixelsOf(result), ReferenceResample(kernel, source, s.DstWidth, s.DstHeight))
                << kernel.Name << ' ' << s.SrcWidth << 'x' << s.SrcHeight << " to " << s.DstWidth << 'x'
                << s.DstHeight;
        }
    }
}

TEST(ResampleWithKernel, MatchesThePlainImplementationOnPhotos) {
    const struct {
        const char* Name;
        int Width, Height;
    } cases[] = {{"hdr_canon_hdr_YES.jpg", 800, 600},
                 {"exif-org_sony-d700.jpg", 150, 114},
                 // Enlarged, as a preview draws a small picture.
                 {"tests_32-lens_data.jpeg", 451, 300}};
    for (const auto& c : cases) {
        const TBitmap32 photo = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/" + c.Name, {});
        for (const TKernelCase& kernel : KernelCases()) {
            const TBitmap32 result = ResampledWith(*kernel.Kernel, photo, c.Width, c.Height);
            ASSERT_EQ(PixelsOf(result), ReferenceResample(kernel, photo, c.Width, c.Height))
                << kernel.Name << ' ' << c.Name;
        }
    }
}

// Follows from the weights adding up to 256 on each axis: a channel value of 17 becomes 17 * 65536
// and divides back to 17. The height is one more than the width, so the two axes have different
// tables.
TEST(ResampleWithKernel, ConstantPictureStaysConstantThroughEveryKernelAndFactor) {
    const TColor32 colour = Color32(200, 17, 255, 128);
    const int lengths[] = {1, 2, 3, 5, 17, 64};
    const int targets[] = {1, 3, 7, 16, 100};
    for (const TKernelCase& kernel : KernelCases()) {
        for (int srcLen : lengths) {
            TBitmap32 source;
            source.SetSize(srcLen, srcLen + 1);
            std::fill_n(source.Bits(), size_t(srcLen) * size_t(srcLen + 1), colour);
            for (int dstWidth : targets) {
                for (int dstHeight : targets) {
                    const TBitmap32 result = ResampledWith(*kernel.Kernel, source, dstWidth, dstHeight);
                    ASSERT_EQ(PixelsOf(result), std::vector<TColor32>(size_t(dstWidth) * dstHeight, colour))
                        << kernel.Name << ' ' << srcLen << " to " << dstWidth << 'x' << dstHeight;
                }
            }
        }
    }
}

// A kernel with weights far beyond 16 bits between whole distances and none at them: rows enlarged by a
// fraction take the huge weights, columns kept at their size take only their own pixel.
class TSteepKernel : public TCustomKernel {
  public:
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TSteepKernel>(); }
    float Filter(float x) const override { return SteepKernel(x); }
    int GetWidth() const override { return 2; }
    static float SteepKernel(float x) {
        const float ax = std::fabs(x);
        // Tests for whole distances exactly. At equal lengths the centre of column i is exactly i,
        // so every distance is whole and one tap of 256 remains.
        if (ax == std::floor(ax)) return ax == 0 ? 1.0f : 0.0f;
        // Between whole distances four taps apply: -50944, 51200, 51200, -50944. They add up to
        // 512, so the correction takes 256 off the second one.
        return ax < 1 ? 200.0f : ax < 2 ? -199.0f : 0.0f;
    }
};

TEST(ResampleWithKernel, WeightsBeyond16BitsMatchThePlainImplementation) {
    const TKernelCase steep{"steep", std::make_shared<TSteepKernel>(), TSteepKernel::SteepKernel, 2};
    // Values below 32 keep every sum of such weights within 32 bits.
    const struct { int Width, SrcHeight, DstHeight; } sizes[] = {{8, 40, 57}, {13, 23, 29}, {5, 9, 10}};
    std::mt19937 random(7);
    for (const auto& s : sizes) {
        TBitmap32 source;
        source.SetSize(s.Width, s.SrcHeight);
        for (TColor32& pixel : std::span(source.Bits(), size_t(s.Width) * size_t(s.SrcHeight)))
            pixel = TColor32(random()) & 0x1F1F1F1Fu;
        const TBitmap32 result = ResampledWith(*steep.Kernel, source, s.Width, s.DstHeight);
        ASSERT_EQ(PixelsOf(result), ReferenceResample(steep, source, s.Width, s.DstHeight))
            << s.Width << 'x' << s.SrcHeight << " to " << s.Width << 'x' << s.DstHeight;
    }
}

TEST(ResampleWithKernel, SharpEdgeClipsTo0And255) {
    // Black and white columns, enlarged and shrunk: the negative lobes overshoot on both sides of each edge.
    TBitmap32 source;
    source.SetSize(12, 2);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 2; ++y)
            source.SetPixel(x, y, (x / 3) % 2 ? Color32(255, 255, 255) : Color32(0, 0, 0));
    for (const TKernelCase& kernel : KernelCases()) {
        for (int width : {40, 7}) {
            // The sums before clipping show where the picture overshoots. The two asserts below
            // make sure that both cases occur; otherwise the checks in the loop could pass without
            // testing anything.
            const std::vector<int64_t> sums = ReferenceSums(kernel, source, width, 2);
            ASSERT_LT(*std::min_element(sums.begin(), sums.end()), 0) << kernel.Name;
            ASSERT_GT(*std::max_element(sums.begin(), sums.end()), 255 * 65536) << kernel.Name;
            const TBitmap32 result = ResampledWith(*kernel.Kernel, source, width, 2);
            const std::vector<TColor32> pixels = PixelsOf(result);
            // The height stays 2, so the sums and the pixels run in the same order, four sums to a
            // pixel. Only the three colour channels are checked.
            for (size_t p = 0; p < pixels.size(); ++p) {
                for (size_t c = 0; c < 3; ++c) {
                    const int64_t sum = sums[4 * p + c];
                    const uint8_t value = uint8_t(pixels[p] >> (8 * c));
                    if (sum < 0) {
                        ASSERT_EQ(value, 0) << kernel.Name << " pixel " << p;
                    }
                    if (sum >= 255 * 65536) {
                        ASSERT_EQ(value, 255) << kernel.Name << " pixel " << p;
                    }
                }
            }
        }
    }
}

TEST(DrawTo, EqualSizesCopyThePixelsUnchanged) {
    const TBitmap32 source = RandomPicture(13, 9, 7);
    TBitmap32 destination;
    destination.SetSize(13, 9);
    DrawTo(source, destination);
    EXPECT_EQ(PixelsOf(destination), PixelsOf(source));
}

// The second call uses the filled picture as its source, so only the destination is empty there;
// it must stay empty.
TEST(DrawTo, EmptySourceOrDestinationDrawsNothing) {
    TBitmap32 empty;
    TBitmap32 destination = RandomPicture(4, 3, 11);
    const std::vector<TColor32> before = PixelsOf(destination);
    DrawTo(empty, destination);
    EXPECT_EQ(PixelsOf(destination), before);

    DrawTo(destination, empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(DrawTo, ResamplesWithTheSourcesOwnResampler) {
    TBitmap32 source = RandomPicture(30, 20, 3);
    // Set on the source alone; the destination keeps its default, so a result matching Lanczos
    // shows whose resampler was used.
    source.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(3)));
    TBitmap32 destination;
    destination.SetSize(11, 8);
    DrawTo(source, destination);
    EXPECT_EQ(PixelsOf(destination), ReferenceResample(KernelCases()[1], source, 11, 8));
}

TEST(DrawTo, NearestTakesThePixelUnderEachCentre) {
    // Source pixel values are their column and row; destination pixel i takes floor((i + 0.5) * src / dst).
    TBitmap32 source;
    source.SetSize(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.SetPixel(x, y, TColor32(10 * y + x));
    // No resampler is set, so this also pins the default. For 5 columns from 4 the positions 0.4,
    // 1.2, 2.0, 2.8 and 3.6 give 0, 1, 2, 2, 3; for 3 rows from 2 the positions 0.33, 1 and 1.67
    // give 0, 1, 1.
    const struct {
        int Width, Height;
        std::vector<TColor32> Pixels;
    } cases[] = {
        {2, 1, {11, 13}},
        {5, 3, {0, 1, 2, 2, 3, 10, 11, 12, 12, 13, 10, 11, 12, 12, 13}},
        {1, 4, {2, 2, 12, 12}},
    };
    for (const auto& c : cases) {
        TBitmap32 destination;
        destination.SetSize(c.Width, c.Height);
        DrawTo(source, destination);
        EXPECT_EQ(PixelsOf(destination), c.Pixels) << c.Width << 'x' << c.Height;
    }
}
