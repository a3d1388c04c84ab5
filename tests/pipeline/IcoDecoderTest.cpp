/*
 * Tests how icons are turned into pictures with opaque and fully transparent pixels. The rule
 * behind the expectations is that a picture is drawn once over white and once over red: pixels
 * that come out alike are opaque, the others keep their colour over white with alpha 0. The tests
 * check that rule directly, then through icons made with Qt, a sample file, cut-off input and
 * icons that hold a PNG.
 */
#include "pipeline/formats/IcoDecoder.h"

#include "PictureFixtures.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/PictureReader.h"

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
    // The third pixel is black at alpha 128: over white it gives 255 * 127 / 255 = 127 in each
    // channel, over red only the red channel has that value, so the two drawings differ.
    EXPECT_EQ(bitmap.Pixel(0, 0), Color32(0, 128, 0, 255));
    EXPECT_EQ(bitmap.Pixel(1, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(2, 0)), 0); // half-covered: the colour over white, transparent
    EXPECT_NEAR(RedComponent(bitmap.Pixel(2, 0)), 127, 1);
    EXPECT_EQ(GreenComponent(bitmap.Pixel(2, 0)), RedComponent(bitmap.Pixel(2, 0)));
    EXPECT_EQ(bitmap.Pixel(3, 0), Color32(255, 255, 255, 0)); // untouched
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
    // Blue at alpha 128 leaves blue at 255 over white and brings red and green down to about 127.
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
    // The two counts add up to 512, which is all of the 32 x 16 pixels.
    EXPECT_EQ(white, 258);
    EXPECT_EQ(tinted, 254);
}

TEST(IcoDecoder, DamagedIconFailsWithAClearMessage) {
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const std::vector<uint8_t> bytes = EncodeWithQt(icon, "ico");
    // The second input ends inside the first directory entry, which follows the 6-byte icon
    // header.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)}) {
        try {
            DecodeIco(bad);
            // Reached only when DecodeIco returns, so a decoder that accepts the bytes fails the
            // test too.
            ADD_FAILURE() << "no error for " << bad.size() << " bytes";
        } catch (const ELumoraError& error) {
            EXPECT_NE(std::string(error.what()).find("Cannot decode the ICO picture"), std::string::npos)
                << error.what();
        }
    }
}

// An icon's PNG is drawn as Qt draws it: a 16-bit one at its own precision, an 8-bit one as it is.
TEST(IcoDecoder, PngIconsAreDrawnAtTheirOwnDepth) {
    // A fixed seed gives the same generator sequence on each run.
    std::minstd_rand random(11);
    for (const QImage::Format format :
         {QImage::Format_RGBA64, QImage::Format_RGBX64, QImage::Format_ARGB32}) {
        QImage picture(24, 16, format);
        // The order in which the four arguments call random() is left open by the language. That
        // does no harm, as the expected picture is read back from the PNG and not computed from
        // these values.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y,
                                      QColor::fromRgba64(uint16_t(random()), uint16_t(random()),
                                                         uint16_t(random()), uint16_t(random())));
        const std::vector<uint8_t> png = EncodeWithQt(picture, "png");
        // Both sides start from the same PNG bytes, so whatever Qt changes while writing the
        // picture is in both.
        QImage asQtReadsIt;
        ASSERT_TRUE(asQtReadsIt.loadFromData(png.data(), int(png.size()), "png"));
        const TBitmap32 expected =
            DrawOverWhiteAndRed(asQtReadsIt.width(), asQtReadsIt.height(),
                                [&](QPainter& painter) { painter.drawImage(0, 0, asQtReadsIt); });
        const TBitmap32 decoded = DecodeIco(IconHolding(png));
        // The pixels are compared as one flat run of 24 * 16 = 384, which says nothing about the
        // row length, so the width is checked first.
        ASSERT_EQ(decoded.Width(), expected.Width());
        EXPECT_TRUE(std::equal(decoded.Bits(), decoded.Bits() + 24 * 16, expected.Bits())) << format;
    }
}
