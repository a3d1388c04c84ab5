#include "pipeline/formats/bmp/IcoDecoder.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/drawing/QtPictureCopyRules.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/BmpFixtures.h"
#include "tests/pipeline/PictureFixtures.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace lumora;
using namespace lumora::test;

TEST(PictureCopyRules, DrawnOverWhiteAndRedOnlyAgreeingPixelsStayOpaque) {
    const TBitmap32 bitmap = DrawOverWhiteAndRed(4, 1, [](QPainter& painter) {
        painter.fillRect(0, 0, 1, 1, QColor(0, 128, 0));
        painter.fillRect(1, 0, 1, 1, QColor(255, 0, 0)); // red over red is still the same red
        painter.fillRect(2, 0, 1, 1, QColor(0, 0, 0, 128));
    });
    EXPECT_EQ(bitmap.Pixel(0, 0), Color32(0, 128, 0, 255));
    EXPECT_EQ(bitmap.Pixel(1, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(2, 0)), 0); // half-covered: the colour over white, transparent
    EXPECT_NEAR(RedComponent(bitmap.Pixel(2, 0)), 127, 1);
    EXPECT_EQ(GreenComponent(bitmap.Pixel(2, 0)), RedComponent(bitmap.Pixel(2, 0)));
    EXPECT_EQ(bitmap.Pixel(3, 0), Color32(255, 255, 255, 0)); // untouched
}

namespace {

struct TIconPicture {
    uint8_t Width, Height; // as the directory lists them
    std::vector<uint8_t> Bytes;
    uint16_t Depth = 32; // as the directory lists it
};

std::vector<uint8_t> IconOf(const std::vector<TIconPicture>& pictures) {
    std::vector<uint8_t> out{0, 0, 1, 0, uint8_t(pictures.size()), 0};
    uint32_t at = uint32_t(6 + 16 * pictures.size());
    for (const TIconPicture& p : pictures) {
        const uint32_t size = uint32_t(p.Bytes.size());
        out.insert(out.end(), {p.Width, p.Height, 0, 0, 1, 0, uint8_t(p.Depth), uint8_t(p.Depth >> 8),
                               uint8_t(size), uint8_t(size >> 8), 0, 0, uint8_t(at), uint8_t(at >> 8), 0, 0});
        at += size;
    }
    for (const TIconPicture& p : pictures)
        out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
    return out;
}

// A 2 x 2 bitmap icon of 8 bits: red, green / blue, grey, top row first; its height doubled for the mask
// unless maskRows is empty.
std::vector<uint8_t> BitmapIcon(const std::vector<uint8_t>& maskRows) {
    TBmpFixture fixture;
    fixture.Width = 2;
    fixture.Height = 2;
    fixture.HeightField = maskRows.empty() ? 2 : 4;
    fixture.BitCount = 8;
    fixture.Palette = {Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(90, 90, 90)};
    fixture.ColoursUsed = 4;
    fixture.Pixels = PackedRows({{2, 3}, {0, 1}}, 8);
    fixture.Pixels.insert(fixture.Pixels.end(), maskRows.begin(), maskRows.end());
    return DibBytes(fixture);
}

// The 2 x 2 picture of BitmapIcon at 32 bits with an alpha of zero throughout, so that its mask decides, and
// the height written as heightField.
std::vector<uint8_t> DeepBitmapIcon(const std::vector<uint8_t>& maskRows, int32_t heightField) {
    TBmpFixture fixture;
    fixture.Width = 2;
    fixture.Height = 2;
    fixture.HeightField = uint32_t(heightField);
    fixture.BitCount = 32;
    fixture.Pixels = PackedRows({{0x0000FF, 0x5A5A5A}, {0xFF0000, 0x00FF00}}, 32);
    fixture.Pixels.insert(fixture.Pixels.end(), maskRows.begin(), maskRows.end());
    return DibBytes(fixture);
}

} // namespace

// Bitmaps whose headers disagree with the directory, as writers leave them: a header of 0 x 0, or with a
// height of 1 that leaves no colour row beside the mask's, takes the directory's size (as Windows' loader and
// the common readers do), a height not doubled for the mask still has its mask read, and the header's depth
// wins over the directory's, even one no bitmap has. Every case holds the same 2 x 2 picture with its
// bottom-right pixel masked.
TEST(IcoDecoder, ReadsBitmapsWhoseHeaderDisagreesWithTheDirectory) {
    const std::vector<uint8_t> mask{0x40, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> noSize = BitmapIcon(mask);
    std::fill_n(noSize.begin() + 4, 8, uint8_t(0)); // width and height
    const struct {
        const char* Name;
        TIconPicture Picture;
    } cases[] = {
        {"header of 0 x 0", {2, 2, noSize}},
        {"height not doubled",
         {2, 2,
          [&] {
              std::vector<uint8_t> bytes = BitmapIcon(mask);
              bytes[8] = 2;
              return bytes;
          }()}},
        {"height of 1", {2, 2, DeepBitmapIcon(mask, 1)}},
        {"8 bits, listed as 32", {2, 2, BitmapIcon(mask), 32}},
        {"8 bits, listed as 300", {2, 2, BitmapIcon(mask), 300}},
        {"32 bits, listed as 8", {2, 2, DeepBitmapIcon(mask, 4), 8}},
        {"32 bits of 0 x 0, listed as 8",
         {2, 2,
          [&] {
              std::vector<uint8_t> bytes = DeepBitmapIcon(mask, 4);
              std::fill_n(bytes.begin() + 4, 8, uint8_t(0));
              return bytes;
          }(),
          8}},
    };
    for (const auto& c : cases) {
        TBitmap32 icon;
        ASSERT_NO_THROW(icon = DecodeIco(IconOf({c.Picture}))) << c.Name;
        ASSERT_EQ(icon.Width(), 2) << c.Name;
        ASSERT_EQ(icon.Height(), 2) << c.Name;
        EXPECT_EQ(icon.Pixel(0, 0), Color32(255, 0, 0)) << c.Name;
        EXPECT_EQ(icon.Pixel(1, 0), Color32(0, 255, 0)) << c.Name;
        EXPECT_EQ(icon.Pixel(0, 1), Color32(0, 0, 255)) << c.Name;
        EXPECT_EQ(icon.Pixel(1, 1), Color32(255, 255, 255, 0)) << c.Name;
    }
}

// A 32-bit bitmap with an alpha of its own keeps it whatever its mask says and whatever the directory lists:
// one listed as 8 bits whose mask would clear every pixel, and a 1 x 1 one whose header height of 1 does not
// count its mask's row, come out opaque.
TEST(IcoDecoder, ABitmapsOwnAlphaWinsOverItsMask) {
    TBmpFixture listedAs8;
    listedAs8.Width = listedAs8.Height = 2;
    listedAs8.HeightField = 4;
    listedAs8.BitCount = 32;
    listedAs8.Pixels = PackedRows({{0xFF0000FF, 0xFF5A5A5A}, {0xFFFF0000, 0xFF00FF00}}, 32);
    const std::vector<uint8_t> clearEverything{0xC0, 0, 0, 0, 0xC0, 0, 0, 0};
    listedAs8.Pixels.insert(listedAs8.Pixels.end(), clearEverything.begin(), clearEverything.end());
    TBmpFixture oneByOne;
    oneByOne.Width = oneByOne.Height = 1;
    oneByOne.HeightField = 1;
    oneByOne.BitCount = 32;
    oneByOne.Pixels = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0}; // red, then its mask row
    TIconPicture listedPicture{2, 2, DibBytes(listedAs8), 8};
    TIconPicture oneByOnePicture{1, 1, DibBytes(oneByOne)};
    const struct {
        const char* Name;
        const TIconPicture& Picture;
        std::vector<TColor32> Pixels; // top row first
    } cases[] = {
        {"32 bits listed as 8",
         listedPicture,
         {Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(90, 90, 90)}},
        {"1 x 1 of height 1", oneByOnePicture, {Color32(255, 0, 0)}},
    };
    for (const auto& c : cases) {
        TBitmap32 icon;
        ASSERT_NO_THROW(icon = DecodeIco(IconOf({c.Picture}))) << c.Name;
        ASSERT_EQ(size_t(icon.Width()) * size_t(icon.Height()), c.Pixels.size()) << c.Name;
        for (int i = 0; i < int(c.Pixels.size()); ++i)
            EXPECT_EQ(icon.Pixel(i % icon.Width(), i / icon.Width()), c.Pixels[size_t(i)])
                << c.Name << " " << i;
    }
}

// The largest picture is read, whether a PNG or a bitmap; a bitmap's AND mask makes its set pixels clear,
// and a bitmap whose height is not doubled and that holds no mask is read whole.
TEST(IcoDecoder, ReadsTheLargestPictureWithItsMask) {
    QImage large(5, 4, QImage::Format_ARGB32);
    large.fill(QColor(10, 20, 30));
    const std::vector<uint8_t> png = EncodeWithQt(large, "png");
    // Mask rows are stored bottom row first, each padded to 32 bits: the bottom-right pixel is clear.
    const std::vector<uint8_t> mask{0x40, 0, 0, 0, 0, 0, 0, 0};
    const TBitmap32 fromPng = DecodeIco(IconOf({{2, 2, BitmapIcon(mask)}, {5, 4, png}}));
    EXPECT_EQ(fromPng.Width(), 5);
    EXPECT_EQ(fromPng.Pixel(4, 3), Color32(10, 20, 30));

    const TBitmap32 masked = DecodeIco(IconOf({{1, 1, BitmapIcon({})}, {2, 2, BitmapIcon(mask)}}));
    ASSERT_EQ(masked.Width(), 2);
    ASSERT_EQ(masked.Height(), 2);
    EXPECT_EQ(masked.Pixel(0, 0), Color32(255, 0, 0));
    EXPECT_EQ(masked.Pixel(0, 1), Color32(0, 0, 255));
    EXPECT_EQ(masked.Pixel(1, 1), Color32(255, 255, 255, 0));

    const TBitmap32 whole = DecodeIco(IconOf({{2, 2, BitmapIcon({})}}));
    ASSERT_EQ(whole.Height(), 2);
    EXPECT_EQ(whole.Pixel(1, 1), Color32(90, 90, 90));
}

TEST(IcoDecoder, TransparentPixelsComeOutWhiteWithAlphaZero) {
    QImage icon(4, 2, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixelColor(1, 0, QColor(200, 10, 20));
    icon.setPixelColor(2, 0, QColor(0, 0, 255, 128));
    icon.setPixelColor(3, 1, QColor(255, 0, 0));
    const TBitmap32 decoded = DecodePicture(EncodeWithQt(icon, "ico"), "ICO", {});
    ASSERT_EQ(decoded.Width(), 4);
    ASSERT_EQ(decoded.Height(), 2);
    EXPECT_EQ(decoded.Pixel(0, 0), Color32(255, 255, 255, 0));
    EXPECT_EQ(decoded.Pixel(1, 0), Color32(200, 10, 20, 255));
    EXPECT_EQ(decoded.Pixel(3, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(AlphaComponent(decoded.Pixel(2, 0)), 0);
    EXPECT_EQ(BlueComponent(decoded.Pixel(2, 0)), 255);
    EXPECT_NEAR(RedComponent(decoded.Pixel(2, 0)), 127, 1);
}

TEST(IcoDecoder, ReadsARealIconWithAlpha) {
    // Every pixel of this icon is either clear or half transparent, so none stays opaque: the clear ones
    // are white, the half-transparent ones keep their colour over white.
    const TBitmap32 icon = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/mozilla_bmp_with_alpha.ico", {});
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 16);
    int white = 0, tinted = 0;
    for (int y = 0; y < icon.Height(); ++y) {
        for (int x = 0; x < icon.Width(); ++x) {
            EXPECT_EQ(AlphaComponent(icon.Pixel(x, y)), 0);
            (icon.Pixel(x, y) == Color32(255, 255, 255, 0) ? white : tinted)++;
        }
    }
    EXPECT_EQ(white, 258);
    EXPECT_EQ(tinted, 254);
}

TEST(IcoDecoder, DamagedIconFailsWithAClearMessage) {
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const std::vector<uint8_t> bytes = EncodeWithQt(icon, "ico");
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)}) {
        try {
            DecodeIco(bad);
            ADD_FAILURE() << "no error for " << bad.size() << " bytes";
        } catch (const ELumoraError& error) {
            EXPECT_NE(std::string(error.what()).find("Cannot decode the ICO picture"), std::string::npos)
                << error.what();
        }
    }
}

// An icon's PNG is drawn as Qt draws it: a 16-bit one at its own precision, an 8-bit one as it is.
TEST(IcoDecoder, PngIconsAreDrawnAtTheirOwnDepth) {
    std::minstd_rand random(11);
    for (const QImage::Format format :
         {QImage::Format_RGBA64, QImage::Format_RGBX64, QImage::Format_ARGB32}) {
        QImage picture(24, 16, format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y,
                                      QColor::fromRgba64(uint16_t(random()), uint16_t(random()),
                                                         uint16_t(random()), uint16_t(random())));
        const std::vector<uint8_t> png = EncodeWithQt(picture, "png");
        QImage asQtReadsIt;
        ASSERT_TRUE(asQtReadsIt.loadFromData(png.data(), int(png.size()), "png"));
        const TBitmap32 expected =
            DrawOverWhiteAndRed(asQtReadsIt.width(), asQtReadsIt.height(),
                                [&](QPainter& painter) { painter.drawImage(0, 0, asQtReadsIt); });
        const TBitmap32 decoded = DecodeIco(IconHolding(png));
        ASSERT_EQ(decoded.Width(), expected.Width());
        EXPECT_TRUE(std::equal(decoded.Bits(), decoded.Bits() + 24 * 16, expected.Bits())) << format;
    }
}
