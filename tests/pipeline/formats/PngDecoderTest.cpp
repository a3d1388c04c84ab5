#include "pipeline/formats/png/PngDecoder.h"

#include "pipeline/formats/PictureCopyRules.h"
#include "tests/pipeline/PictureFixtures.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace lumora;
using namespace lumora::test;

namespace {

QImage VariedImage(QImage::Format format) {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 40, y * 60, (x * y * 13) % 256, 255 - (x + y) * 20));
    return image.convertToFormat(format);
}

} // namespace

// Every depth and colour type comes out as the 8-bit colours and alpha Qt's own reader gives.
TEST(PngDecoder, EveryKindOfPixelReadsAsQtReadsIt) {
    const QImage::Format formats[] = {
        QImage::Format_Mono,  QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Grayscale16,
        QImage::Format_RGB32, QImage::Format_ARGB32,   QImage::Format_RGBX64,     QImage::Format_RGBA64,
    };
    for (const QImage::Format format : formats) {
        const std::vector<uint8_t> png = EncodeWithQt(VariedImage(format), "png");
        QImage expected;
        ASSERT_TRUE(expected.loadFromData(png.data(), int(png.size()), "png")) << format;
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        const TBitmap32 decoded = DecodePng(png);
        ASSERT_EQ(decoded.Width(), expected.width()) << format;
        ASSERT_EQ(decoded.Height(), expected.height()) << format;
        for (int y = 0; y < decoded.Height(); ++y)
            for (int x = 0; x < decoded.Width(); ++x)
                EXPECT_EQ(decoded.Pixel(x, y), expected.pixel(x, y)) << format << " at " << x << ", " << y;
    }
}

// The old way of drawing a PNG over black: Qt's reading, premultiplied by Qt, alpha made opaque.
std::vector<TColor32> DrawnOverBlackByQt(const std::vector<uint8_t>& png) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(png.data(), int(png.size()), "png"));
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<TColor32> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) | 0xFF000000u);
    return pixels;
}

std::vector<TColor32> PixelsOf(const TBitmap32& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height())};
}

// 16-bit samples with alpha are drawn over black at 16 bits and rounded once, as Qt does; rounding to 8 bits
// first would change many pixels by one. Plain, interlaced and grey with alpha, over every alpha's range.
TEST(PngDecoder, SixteenBitAlphaIsDrawnOverBlackAsQtDrawsIt) {
    std::minstd_rand random(7);
    const auto sample = [&] { return uint16_t(random()); };
    QImage wide(64, 48, QImage::Format_RGBA64);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixelColor(x, y,
                               QColor::fromRgba64(sample(), sample(), sample(), x == 0 ? 0xFFFF : sample()));
    const std::vector<uint8_t> rgba = EncodeWithQt(wide, "png");
    EXPECT_EQ(PixelsOf(DecodePngOverBackground(rgba)), DrawnOverBlackByQt(rgba));

    for (const bool interlaced : {false, true}) {
        const int width = 9, height = 7;
        std::vector<uint8_t> raw;
        const auto putRow = [&](int count) {
            raw.push_back(0); // no filter
            for (int i = 0; i < count * 4; ++i)
                raw.push_back(uint8_t(random()));
        };
        if (interlaced) {
            const int passes[][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
            for (const auto& pass : passes)
                for (int y = pass[1]; y < height && pass[0] < width; y += pass[3])
                    putRow((width - pass[0] + pass[2] - 1) / pass[2]);
        } else {
            for (int y = 0; y < height; ++y)
                putRow(width);
        }
        const std::vector<uint8_t> greyAlpha =
            PngFile({PngIhdr(width, height, 16, 4, interlaced), PngChunk("IDAT", ZlibBytes(raw)),
                     PngChunk("IEND", {})});
        EXPECT_EQ(PixelsOf(DecodePngOverBackground(greyAlpha)), DrawnOverBlackByQt(greyAlpha)) << interlaced;
    }
}

// Adam7 sends the pixels in seven passes; each must land on its own place, none left zero.
TEST(PngDecoder, InterlacedPictureFillsEveryPixel) {
    const int width = 5, height = 6;
    const auto grey = [](int x, int y) { return uint8_t(1 + x * 10 + y * 40); };
    struct TPass {
        int X0, Y0, Dx, Dy;
    };
    const TPass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint8_t> raw;
    for (const TPass& pass : passes) {
        if (pass.X0 >= width || pass.Y0 >= height) continue; // an empty pass has no rows at all
        for (int y = pass.Y0; y < height; y += pass.Dy) {
            raw.push_back(0); // no filter
            for (int x = pass.X0; x < width; x += pass.Dx)
                raw.push_back(grey(x, y));
        }
    }
    const TBitmap32 decoded = DecodePng(PngFile(
        {PngIhdr(width, height, 8, 0, true), PngChunk("IDAT", ZlibBytes(raw)), PngChunk("IEND", {})}));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(decoded.Pixel(x, y), Color32(grey(x, y), grey(x, y), grey(x, y))) << x << ", " << y;
}

// Drawing over black is channel x alpha / 255, rounded to nearest, for every channel and alpha value; over
// white the background shows through by what the alpha leaves, (channel x alpha + 255 x (255 - alpha)) / 255.
// Premultiplied colours, already over black, only get that share of white.
TEST(PictureCopyRules, DrawnOverTheBackgroundEveryChannelRoundsToNearest) {
    for (const TBackground background : {TBackground::Black, TBackground::White}) {
        const int white = background == TBackground::White ? 255 : 0;
        TBitmap32 bitmap;
        bitmap.SetSize(256, 256);
        for (int alpha = 0; alpha < 256; ++alpha)
            for (int channel = 0; channel < 256; ++channel)
                bitmap.SetPixel(channel, alpha,
                                Color32(uint8_t(channel), uint8_t(255 - channel), 7, uint8_t(alpha)));
        TBitmap32 premultiplied(bitmap);
        DrawOverBackground(bitmap, background);
        DrawPremultipliedOverBackground(premultiplied, background);
        const auto over = [&](int channel, int alpha) {
            return uint8_t(std::lround((channel * alpha + white * (255 - alpha)) / 255.0));
        };
        const auto premultipliedOver = [&](int channel, int alpha) {
            return uint8_t(std::min(255, channel + (alpha == 255 ? 0 : white * (255 - alpha) / 255)));
        };
        for (int alpha = 0; alpha < 256; ++alpha)
            for (int channel = 0; channel < 256; ++channel) {
                ASSERT_EQ(bitmap.Pixel(channel, alpha),
                          Color32(over(channel, alpha), over(255 - channel, alpha), over(7, alpha)))
                    << "channel " << channel << ", alpha " << alpha << ", over " << white;
                ASSERT_EQ(premultiplied.Pixel(channel, alpha),
                          Color32(premultipliedOver(channel, alpha), premultipliedOver(255 - channel, alpha),
                                  premultipliedOver(7, alpha)))
                    << "channel " << channel << ", alpha " << alpha << ", over " << white;
            }
    }
}

// A 16-bit picture with alpha is drawn over white at 16 bits, as over black: transparent becomes white,
// half-transparent red pink, opaque stays as it is.
TEST(PngDecoder, SixteenBitAlphaIsDrawnOverWhiteAtSixteenBits) {
    const uint16_t pixels[][4] = {
        {0x8000, 0x1234, 0xFFFF, 0}, {0xFFFF, 0, 0, 0x8000}, {0x0101, 0x2020, 0x4040, 0xFFFF}};
    std::vector<uint8_t> raw{0}; // one row, no filter
    for (const auto& pixel : pixels)
        for (const uint16_t sample : pixel) {
            raw.push_back(uint8_t(sample >> 8));
            raw.push_back(uint8_t(sample));
        }
    const std::vector<uint8_t> file =
        PngFile({PngIhdr(3, 1, 16, 6, false), PngChunk("IDAT", ZlibBytes(raw)), PngChunk("IEND", {})});
    EXPECT_EQ(PixelsOf(DecodePngOverBackground(file, TBackground::White)),
              (std::vector<TColor32>{Color32(255, 255, 255), Color32(255, 127, 127), Color32(1, 32, 64)}));
    EXPECT_EQ(PixelsOf(DecodePngOverBackground(file)),
              (std::vector<TColor32>{Color32(0, 0, 0), Color32(128, 0, 0), Color32(1, 32, 64)}));
}
