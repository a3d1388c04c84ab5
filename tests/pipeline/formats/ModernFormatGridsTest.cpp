// HEIC and AVIF grid pictures: tiles decoded one at a time into the picture as seen.
#include "pipeline/core/Orientation.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/formats/heif/HeifDecoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/ModernFormatComparison.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// A 512 x 512 tile, red on its left half and blue on its right, so a grid of it shows where each tile went.
constexpr int kTileSide = 512;
TBitmap32 HalvesTile() {
    TBitmap32 tile;
    tile.SetSize(kTileSide, kTileSide);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            tile.SetPixel(x, y, x < kTileSide / 2 ? Color32(220, 30, 30) : Color32(30, 40, 210));
    return tile;
}

bool IsRed(TColor32 c) {
    return RedComponent(c) > 200 && BlueComponent(c) < 60;
}

// The file decoded tile by tile gives what libheif gives decoding it whole, byte for byte.
void ExpectLibheifsPixels(const std::vector<uint8_t>& file, const char* name) {
    TBitmap32 reference;
    ASSERT_NO_THROW(reference = DecodeHeifWithLibheif(file)) << name;
    TBitmap32 read;
    ASSERT_NO_THROW(read = DecodeHeif(file)) << name;
    EXPECT_TRUE(SamePixels(read, reference)) << name;
}

// A gradient whose alpha runs across it, fully opaque at the right and transparent at the left.
TBitmap32 TranslucentGradient(int width, int height) {
    TBitmap32 picture = GradientPicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             (picture.Pixel(x, y) & 0x00FFFFFF) | TColor32(x * 255 / (width - 1)) << 24);
    return picture;
}

} // namespace

// Phones write their photos as grids of 512 x 512 tiles, cut to the picture's size at the right and bottom.
// Each tile is decoded on its own and copied to its place, so grids of any size read, as far as the pixel
// limit allows.
TEST(ModernFormatGrids, GridPicturesOfPhoneSizeAreReadWholeAtTheirSize) {
    const TBitmap32 tile = HalvesTile();
    const struct {
        const char* Name;
        THeifCodec Codec;
        THeifGrid Grid;
    } cases[] = {
        {"4096x3072.heic", THeifCodec::Hevc, {8, 6, 4096, 3072}},
        {"3968x3072.heic", THeifCodec::Hevc, {8, 6, 3968, 3072}},
        {"4000x3000.heic", THeifCodec::Hevc, {8, 6, 4000, 3000}},
        {"5712x4284.heic", THeifCodec::Hevc, {12, 9, 5712, 4284}},
        {"8064x6048.heic", THeifCodec::Hevc, {16, 12, 8064, 6048}},
        {"6144x4096.avif", THeifCodec::Av1, {12, 8, 6144, 4096}},
        {"6000x4000.avif", THeifCodec::Av1, {12, 8, 6000, 4000}},
    };
    for (const auto& c : cases) {
        TBitmap32 read;
        ASSERT_NO_THROW(read = DecodePicture(HeifOfGrids(tile, {c.Grid}, {.Codec = c.Codec}), "heic", {}))
            << c.Name;
        ASSERT_EQ(read.Width(), int(c.Grid.Width)) << c.Name;
        ASSERT_EQ(read.Height(), int(c.Grid.Height)) << c.Name;
        for (const int x : {0, 255, 256, 511, 512, 1000, int(c.Grid.Width) - 1})
            for (const int y : {0, 1000, int(c.Grid.Height) - 1})
                EXPECT_EQ(IsRed(read.Pixel(x, y)), x % kTileSide < kTileSide / 2)
                    << c.Name << " at " << x << "," << y;
    }
}

// libheif refuses derived pictures of this size whole; an alpha grid and a grid of grids are decoded tile by
// tile like any grid. The tiles' right halves are transparent here, so they show the background.
TEST(ModernFormatGrids, LargeAlphaGridsAndGridsOfGridsAreReadWhole) {
    TBitmap32 tile = HalvesTile();
    for (int y = 0; y < kTileSide; ++y)
        for (int x = kTileSide / 2; x < kTileSide; ++x)
            tile.SetPixel(x, y, tile.Pixel(x, y) & 0x00FFFFFF);
    const struct {
        const char* Name;
        std::vector<THeifGrid> Grids;
        bool Alpha;
        int TileRepeat; // how far apart the columns of tiles start again
    } cases[] = {
        {"alpha grid", {{12, 9, 5712, 4284}}, true, 5712},
        {"grid of grids", {{2, 1, 5712, 4284}, {6, 9, 2856, 4284}}, false, 2856},
        {"grid of grids with alpha", {{2, 1, 5712, 4284}, {6, 9, 2856, 4284}}, true, 2856},
    };
    for (const auto& c : cases) {
        TBitmap32 read;
        ASSERT_NO_THROW(read = DecodePicture(HeifOfGrids(tile, c.Grids, {.Alpha = c.Alpha}), "heic", {}))
            << c.Name;
        ASSERT_EQ(read.Width(), 5712) << c.Name;
        ASSERT_EQ(read.Height(), 4284) << c.Name;
        for (const int x : {0, 255, 256, 511, 512, 2855, 2856, 3000, 5711})
            for (const int y : {0, 1000, 4283}) {
                const bool left = x % c.TileRepeat % kTileSide < kTileSide / 2;
                const TColor32 pixel = read.Pixel(x, y);
                EXPECT_EQ(IsRed(pixel), left) << c.Name << " at " << x << "," << y;
                if (c.Alpha && !left) {
                    EXPECT_EQ(pixel, Color32(0, 0, 0)) << c.Name << " at " << x << "," << y;
                }
            }
    }
}

// A picture is coded in whole blocks and cropped to its size by a clean-aperture property: 4099 x 15 is
// coded wider than 4099, and read at 4099 x 15.
TEST(ModernFormatGrids, ACropOfAPictureCodedWiderThan4096IsReadAtItsSize) {
    TBitmap32 picture;
    picture.SetSize(4099, 15);
    std::fill(picture.Bits(), picture.Bits() + 4099 * 15, Color32(30, 200, 40));
    for (const THeifCodec codec : {THeifCodec::Hevc, THeifCodec::Av1}) {
        TBitmap32 read;
        ASSERT_NO_THROW(read = DecodePicture(HeifOf(picture, {.Codec = codec}), "heic", {}));
        EXPECT_EQ(read.Width(), 4099);
        EXPECT_EQ(read.Height(), 15);
    }
}

// Nested grids are walked by libheif level by level, each with a thread: thousands of them took a minute
// and gigabytes. A few levels are read; a deep chain or a picture of too many tiles is refused at once.
TEST(ModernFormatGrids, GridsNestedDeepOrOfTooManyTilesAreRefusedAtOnce) {
    TBitmap32 tile;
    tile.SetSize(8, 8);
    std::fill(tile.Bits(), tile.Bits() + 64, Color32(30, 200, 40));
    EXPECT_EQ(DecodePicture(HeifOfGrids(tile, std::vector<THeifGrid>(3, {1, 1, 8, 8})), "heic", {}).Width(),
              8);

    const struct {
        const char* Name;
        std::vector<THeifGrid> Grids;
        const char* Expected;
    } cases[] = {
        {"5000 nested grids", std::vector<THeifGrid>(5000, {1, 1, 8, 8}), "more than 8 levels deep"},
        {"9 nested grids", std::vector<THeifGrid>(9, {1, 1, 8, 8}), "more than 8 levels deep"},
        {"grid of 80 x 60 tiles", {{80, 60, 640, 480}}, "made of more than 4096 coded images"},
        {"grids of 20 x 20 grids of 20 x 20 tiles",
         {{20, 20, 3200, 3200}, {20, 20, 160, 160}},
         "made of more than 4096 coded images"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = HeifOfGrids(tile, c.Grids);
        const auto start = std::chrono::steady_clock::now();
        const std::string message = ErrorText([&] { DecodePicture(file, "heic", {}); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.Name;
        EXPECT_NE(message.find("Cannot decode the HEIF/AVIF picture: "), std::string::npos) << c.Name;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
}

// A grid states its size twice, in its ispe property and in its own data; either over the pixel limit is
// refused as such, before a tile is decoded.
TEST(ModernFormatGrids, AGridOverThePixelLimitIsRefusedAsLargerThanTheLimit) {
    const TScopedPixelLimit scoped(12'000'000);
    const TBitmap32 tile = HalvesTile();
    EXPECT_NE(ErrorText([&] {
                  DecodePicture(HeifOfGrids(tile, {{8, 6, 4096, 3072}}), "heic", {});
              }).find("4096 x 3072 pixels exceed the picture size limit (MaxPicturePixels) of 12000000"),
              std::string::npos);
}

// What libheif gives for a grid it accepts, the tile-by-tile decoding gives byte for byte: every coding and
// depth, and the grid's crop, rotation and mirror in the order its properties list them.
TEST(ModernFormatGrids, TileByTileDecodingGivesLibheifsPixels) {
    const TBitmap32 tile = GradientPicture(64, 64);
    const THeifContent lossless, lossy{.Lossless = false};
    const auto clap = [](uint32_t width, uint32_t height, int32_t horizontal, int32_t vertical,
                         int32_t divisor) {
        return CleanApertureProperty({width, 1, height, 1, horizontal, divisor, vertical, divisor});
    };
    const struct {
        const char* Name;
        THeifContent Content;
        std::vector<std::vector<uint8_t>> Properties;
    } cases[] = {
        {"HEVC 4:4:4", lossless, {}},
        {"HEVC 4:2:0", lossy, {}},
        {"HEVC 10 bits", {.BitDepth = 10}, {}},
        {"HEVC 4:2:0 10 bits", {.BitDepth = 10, .Lossless = false}, {}},
        {"AV1 4:4:4", {.Codec = THeifCodec::Av1}, {}},
        {"AV1 4:2:0", {.Codec = THeifCodec::Av1, .Lossless = false}, {}},
        {"turned a quarter", lossy, {RotationProperty(1)}},
        {"turned a half", lossy, {RotationProperty(2)}},
        {"turned three quarters", lossy, {RotationProperty(3)}},
        {"mirrored about axis 0", lossy, {MirrorProperty(0)}},
        {"mirrored about axis 1", lossy, {MirrorProperty(1)}},
        {"turned, then mirrored", lossy, {RotationProperty(1), MirrorProperty(0)}},
        {"mirrored, then turned", lossy, {MirrorProperty(1), RotationProperty(3)}},
        {"cropped at the centre", lossy, {clap(120, 80, 0, 0, 1)}},
        {"cropped off the centre", lossy, {clap(101, 61, -21, 13, 1)}},
        {"cropped by halves", lossy, {clap(100, 59, 7, -9, 2)}},
        {"cropped, then turned", lossy, {clap(101, 61, 17, -5, 1), RotationProperty(1)}},
        {"turned, then cropped", lossy, {RotationProperty(3), clap(61, 101, -5, 17, 1)}},
        {"mirrored, cropped, turned", lossy, {MirrorProperty(0), clap(90, 70, 3, 4, 1), RotationProperty(2)}},
    };
    for (const auto& c : cases)
        ExpectLibheifsPixels(HeifOfGrids(tile, {{3, 2, 180, 110, c.Properties}}, c.Content), c.Name);
}

// The common 12-megapixel photo, which libheif reads whole too.
TEST(ModernFormatGrids, A4032x3024PhotoIsReadAsLibheifReadsIt) {
    const std::vector<uint8_t> file =
        HeifOfGrids(GradientPicture(512, 512), {{8, 6, 4032, 3024}}, {.Lossless = false});
    EXPECT_TRUE(SamePixels(DecodeHeif(file), DecodeHeifWithLibheif(file)));
}

// A damaged grid fails with a message that says what is wrong, never with a partly filled picture.
TEST(ModernFormatGrids, DamagedGridsFailWithAClearMessage) {
    const TBitmap32 tile = GradientPicture(64, 64);
    const std::vector<uint8_t> whole = HeifOfGrids(tile, {{2, 2, 100, 100}});
    const auto cut = [](std::vector<uint8_t> file, size_t bytes) {
        file.resize(file.size() - bytes);
        return file;
    };
    const auto wiped = [](std::vector<uint8_t> file) {
        const std::string mdat = "mdat";
        std::fill(std::search(file.begin(), file.end(), mdat.begin(), mdat.end()) + 4, file.end(),
                  uint8_t(0x5A));
        return file;
    };
    const struct {
        const char* Name;
        std::vector<uint8_t> File;
        const char* Expected;
    } cases[] = {
        {"tiles short of the picture", HeifOfGrids(tile, {{2, 2, 130, 100}}),
         "the 2 x 2 tiles of its grid, 64 x 64 each, do not make its 130 x 100 picture"},
        {"a tile wholly outside", HeifOfGrids(tile, {{3, 1, 128, 64}}),
         "the 3 x 1 tiles of its grid, 64 x 64 each, do not make its 128 x 64 picture"},
        {"tiles declared smaller than coded", WithDeclaredSize(HeifOfGrids(tile, {{2, 2, 60, 60}}), 32, 32),
         "a tile of its grid is coded at 64 x 64, not at the 32 x 32 its grid declares"},
        {"the tiles' data cut short", cut(whole, 10), ""},
        {"the tiles' data wiped", wiped(whole), "Cannot decode the HEIF/AVIF picture: "},
        {"a crop that keeps nothing",
         HeifOfGrids(tile, {{2, 2, 100, 100, {CleanApertureProperty({0, 1, 50, 1, 0, 1, 0, 1})}}}),
         "its clean aperture (crop) is not valid"},
        {"a crop divided by 0",
         HeifOfGrids(tile, {{2, 2, 100, 100, {CleanApertureProperty({50, 0, 50, 1, 0, 1, 0, 1})}}}), ""},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorText([&] { DecodeHeif(c.File); });
        EXPECT_NE(message.find("Cannot decode the HEIF/AVIF picture: "), std::string::npos)
            << c.Name << ": " << message;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
}

// A grid with alpha keeps its alpha in a grid of its own, and a grid may be made of grids; both are decoded
// tile by tile, the alpha joined before the crop, rotation and mirror, as libheif joins it.
TEST(ModernFormatGrids, AlphaGridsAndGridsOfGridsGiveLibheifsPixels) {
    const TBitmap32 tile = TranslucentGradient(64, 64);
    const THeifContent alpha{.Alpha = true, .Lossless = false};
    const struct {
        const char* Name;
        std::vector<THeifGrid> Grids;
        THeifContent Content;
    } cases[] = {
        {"HEVC alpha grid", {{3, 2, 180, 110}}, alpha},
        {"HEVC alpha grid, lossless", {{3, 2, 180, 110}}, {.Alpha = true}},
        {"HEVC alpha grid, 10 bits", {{3, 2, 180, 110}}, {.Alpha = true, .BitDepth = 10, .Lossless = false}},
        {"AV1 alpha grid", {{3, 2, 180, 110}}, {.Codec = THeifCodec::Av1, .Alpha = true, .Lossless = false}},
        {"premultiplied alpha",
         {{3, 2, 180, 110}},
         {.Alpha = true, .PremultipliedAlpha = true, .Lossless = false}},
        {"grid of grids", {{2, 1, 300, 110}, {3, 2, 150, 110}}, {.Lossless = false}},
        {"grid of turned grids",
         {{2, 1, 220, 150}, {3, 2, 150, 110, {RotationProperty(3)}}},
         {.Lossless = false}},
        {"grid of grids of grids",
         {{1, 2, 64, 128}, {1, 1, 64, 64, {MirrorProperty(0)}}, {1, 1, 64, 64}},
         {.Codec = THeifCodec::Av1, .Lossless = false}},
        {"grid of grids, alpha", {{2, 2, 256, 200}, {2, 2, 128, 100}}, alpha},
        {"cropped grid of grids",
         {{2, 1, 300, 110, {CleanApertureProperty({251, 1, 97, 1, -13, 1, 3, 1})}}, {3, 2, 150, 110}},
         {.Lossless = false}},
        {"turned grid of cropped grids",
         {{2, 2, 202, 122, {RotationProperty(1), MirrorProperty(0)}},
          {3, 2, 150, 110, {CleanApertureProperty({101, 1, 61, 1, 17, 1, -5, 1})}}},
         {.Lossless = false}},
    };
    for (const auto& c : cases)
        ExpectLibheifsPixels(HeifOfGrids(tile, c.Grids, c.Content), c.Name);
}

// A grid's rotation and mirror turn its alpha with its colours. (libheif 1.15 does not: it leaves the alpha
// of a mirrored grid unmirrored, and finds no alpha in a turned one.)
TEST(ModernFormatGrids, AGridsAlphaIsTurnedAndMirroredWithItsColours) {
    const TBitmap32 tile = TranslucentGradient(64, 64);
    const THeifContent alpha{.Alpha = true, .Lossless = false};
    const TBitmap32 upright = DecodeHeifWithLibheif(HeifOfGrids(tile, {{3, 2, 180, 110}}, alpha));
    const struct {
        const char* Name;
        std::vector<uint8_t> Property;
        uint32_t Orientation; // the EXIF orientation that turns the picture the same way
    } cases[] = {
        {"mirrored about axis 1", MirrorProperty(1), 2},
        {"mirrored about axis 0", MirrorProperty(0), 4},
        {"turned a quarter", RotationProperty(1), 8},
        {"turned a half", RotationProperty(2), 3},
    };
    for (const auto& c : cases) {
        TBitmap32 expected = upright;
        TurnUpright(expected, c.Orientation);
        EXPECT_TRUE(
            SamePixels(DecodeHeif(HeifOfGrids(tile, {{3, 2, 180, 110, {c.Property}}}, alpha)), expected))
            << c.Name;
    }
}
