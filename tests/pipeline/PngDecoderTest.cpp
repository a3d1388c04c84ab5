/*
 * Checks DecodePng pixel by pixel, and the blending over black by its arithmetic. Ordinary PNGs
 * are written by Qt in several pixel formats and compared with Qt's own reading of the same bytes.
 * The interlaced one is assembled by hand from raw passes, so its expected pixels come from a
 * formula instead of a second decoder.
 */
#include "pipeline/PngDecoder.h"

#include "PictureFixtures.h"
#include "pipeline/PictureCopyRules.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Colour and alpha vary by position, with alpha falling from 255 to 55. A width of 7 makes the
// one-bit rows end in a partly used byte.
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
        // ARGB32 keeps colours unmultiplied by alpha, so its pixels can be compared directly with
        // the decoded ones.
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        const TBitmap32 decoded = DecodePng(png);
        // The sizes are asserted first, since the loop below reads both pictures at the same
        // coordinates.
        ASSERT_EQ(decoded.Width(), expected.width()) << format;
        ASSERT_EQ(decoded.Height(), expected.height()) << format;
        for (int y = 0; y < decoded.Height(); ++y)
            for (int x = 0; x < decoded.Width(); ++x)
                EXPECT_EQ(decoded.Pixel(x, y), expected.pixel(x, y)) << format << " at " << x << ", " << y;
    }
}

// Adam7 sends the pixels in seven passes; each must land on its own place, none left zero.
TEST(PngDecoder, InterlacedPictureFillsEveryPixel) {
    const int width = 5, height = 6;
    // Runs from 1 at the top left to 241 at (4, 5), so it fits a byte and is never the zero of an
    // unfilled pixel.
    const auto grey = [](int x, int y) { return uint8_t(1 + x * 10 + y * 40); };
    struct TPass {
        int X0, Y0, Dx, Dy;
    };
    // At 5 x 6 every pass has pixels: the second holds only (4, 0), the third (0, 4) and (4, 4).
    const TPass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint8_t> raw;
    for (const TPass& pass : passes) {
        if (pass.X0 >= width || pass.Y0 >= height) continue; // an empty pass has no rows at all
        for (int y = pass.Y0; y < height; y += pass.Dy) {
            // Each row of each pass begins with its own filter byte, even a row of a single pixel.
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

// Drawing over black is channel x alpha / 255, rounded to nearest, for every channel and alpha value.
TEST(PictureCopyRules, DrawnOverBlackEveryChannelRoundsToNearest) {
    // Column is the channel value and row is the alpha, so one 256 x 256 picture holds every pair.
    // Green runs the opposite way to red, which would show up channels being swapped.
    TBitmap32 bitmap;
    bitmap.SetSize(256, 256);
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int channel = 0; channel < 256; ++channel)
            bitmap.SetPixel(channel, alpha,
                            Color32(uint8_t(channel), uint8_t(255 - channel), 7, uint8_t(alpha)));
    DrawOverBlack(bitmap);
    // Channel 7 at alpha 128 is 3.51 and must give 4, where cutting off the fraction would give 3.
    // Exact halves cannot occur, because 255 is odd.
    const auto over = [](int channel, int alpha) { return uint8_t(std::lround(channel * alpha / 255.0)); };
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int channel = 0; channel < 256; ++channel)
            ASSERT_EQ(bitmap.Pixel(channel, alpha),
                      Color32(over(channel, alpha), over(255 - channel, alpha), over(7, alpha)))
                << "channel " << channel << ", alpha " << alpha;
}
