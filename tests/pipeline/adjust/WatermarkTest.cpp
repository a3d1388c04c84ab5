#include "pipeline/adjust/Watermark.h"

#include "pipeline/drawing/WatermarkDrawing.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <thread>

using namespace lumora;

namespace {

const std::string kText = "Jun 15, 2008, 3:06 pm";
const TColor32 kGrey = Color32(100, 110, 120);

TBitmap32 FilledPicture(int width, int height, TColor32 colour) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    std::fill(picture.Bits(), picture.Bits() + size_t(width) * size_t(height), colour);
    picture.Font.Size = 14;
    picture.Font.Color = Color32(255, 255, 255);
    picture.Font.Name = "Tahoma";
    return picture;
}

QFontMetrics Metrics(const TBitmap32& picture) {
    return QFontMetrics(WatermarkFont(picture.Font));
}

bool IsWhite(TColor32 c) {
    return RedComponent(c) == 255 && GreenComponent(c) == 255 && BlueComponent(c) == 255;
}
bool IsDark(TColor32 c) {
    return RedComponent(c) < 40 && GreenComponent(c) < 40 && BlueComponent(c) < 40;
}

} // namespace

TEST(Watermark, FourteenPointsAreNineteenPixels) {
    EXPECT_EQ(WatermarkFont(FilledPicture(1, 1, 0).Font).pixelSize(), 19);
}

TEST(Watermark, EachPlaceAlongTheTopAndBottomEdges) {
    const TBitmap32 picture = FilledPicture(301, 100, kGrey);
    const int cx = Metrics(picture).horizontalAdvance(QString::fromStdString(kText));
    const int cy = Metrics(picture).ascent() + Metrics(picture).descent();
    ASSERT_GT(cx, 100);
    ASSERT_GE(cy, 19);
    const QPoint expected[] = {
        {7, 0},        {150 - cx / 2, 0},        {301 - (7 + cx), 0},
        {7, 100 - cy}, {150 - cx / 2, 100 - cy}, {301 - (7 + cx), 100 - cy},
    };
    const TWatermarkPlace places[] = {TWatermarkPlace::TopLeft,  TWatermarkPlace::Top,
                                      TWatermarkPlace::TopRight, TWatermarkPlace::BottomLeft,
                                      TWatermarkPlace::Bottom,   TWatermarkPlace::BottomRight};
    for (size_t i = 0; i < std::size(places); ++i)
        EXPECT_EQ(GetWatermarkPos(picture, kText, places[i]), expected[i]) << i;
    EXPECT_EQ(GetWatermarkPos(picture, kText, TWatermarkPlace::Unknown), QPoint(0, 0));
}

TEST(Watermark, ATextWiderThanThePictureStartsLeftOfIt) {
    const TBitmap32 narrow = FilledPicture(40, 30, kGrey);
    EXPECT_LT(GetWatermarkPos(narrow, kText, TWatermarkPlace::BottomRight).x(), 0);
    EXPECT_LT(GetWatermarkPos(narrow, kText, TWatermarkPlace::Top).x(), 0);
    EXPECT_EQ(GetWatermarkPos(narrow, kText, TWatermarkPlace::BottomLeft).x(), 7);
    // An empty text still has a place: the margin from the right edge.
    EXPECT_EQ(GetWatermarkPos(narrow, "", TWatermarkPlace::TopRight), QPoint(40 - 7, 0));
}

TEST(Watermark, WhiteTextOverABlackShadowAndNothingOutsideTheCell) {
    TBitmap32 picture = FilledPicture(260, 40, kGrey);
    const QPoint at(10, 5);
    DrawWatermark(picture, kText, at);
    const int cx = Metrics(picture).horizontalAdvance(QString::fromStdString(kText));
    const int cy = Metrics(picture).ascent() + Metrics(picture).descent();

    int white = 0, dark = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            // Glyphs may overhang their advance by a pixel or two (the hook of the J); the shadow adds one.
            const bool inCell =
                x >= at.x() - 3 && x <= at.x() + cx + 4 && y >= at.y() && y <= at.y() + cy + 1;
            if (!inCell) {
                ASSERT_EQ(c & 0xFFFFFF, kGrey & 0xFFFFFF) << x << "," << y;
            }
            white += IsWhite(c);
            dark += IsDark(c);
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(dark, 20);
    // The shadow lies one pixel down and right: it shows below the lowest and right of the rightmost text.
    int lowestWhite = -1, rightmostWhite = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (IsWhite(picture.Pixel(x, y))) {
                lowestWhite = std::max(lowestWhite, y);
                rightmostWhite = std::max(rightmostWhite, x);
            }
    ASSERT_GE(lowestWhite, 0);
    bool darkBelow = false, darkRight = false;
    for (int x = 0; x < picture.Width(); ++x)
        darkBelow |= IsDark(picture.Pixel(x, lowestWhite + 1));
    for (int y = 0; y < picture.Height(); ++y)
        darkRight |= IsDark(picture.Pixel(rightmostWhite + 1, y));
    EXPECT_TRUE(darkBelow && darkRight);
}

TEST(Watermark, TextRunningOffThePictureIsCutOff) {
    TBitmap32 picture = FilledPicture(30, 12, kGrey);
    DrawWatermark(picture, kText, QPoint(-40, 3));
    DrawWatermark(picture, kText, GetWatermarkPos(picture, kText, TWatermarkPlace::BottomRight));
    TBitmap32 empty;
    DrawWatermark(empty, kText, QPoint(0, 0));
    EXPECT_TRUE(empty.Empty());
}

TEST(Watermark, ChineseTextIsDrawnInRealGlyphs) {
    // Missing glyphs would all draw as the same box; real ones differ.
    TBitmap32 first = FilledPicture(160, 30, kGrey), second = first;
    DrawWatermark(first, "自定义", QPoint(5, 2));
    DrawWatermark(second, "水印文", QPoint(5, 2));
    EXPECT_FALSE(std::equal(first.Bits(), first.Bits() + 160 * 30, second.Bits()));
    EXPECT_GT(GetWatermarkPos(first, "自定义水印文本", TWatermarkPlace::TopRight).x(), 0);
}

TEST(Watermark, GlyphEdgesBlendIntoTheColourWhateverTheAlpha) {
    // The alpha byte means nothing here (the picture goes to 24 bits next), so a transparent picture gets
    // the same colours as an opaque one.
    TBitmap32 opaque = FilledPicture(260, 30, kGrey);
    TBitmap32 transparent = FilledPicture(260, 30, kGrey & 0x00FFFFFF);
    DrawWatermark(opaque, kText, QPoint(3, 3));
    DrawWatermark(transparent, kText, QPoint(3, 3));
    int differing = 0;
    for (int i = 0; i < 260 * 30; ++i)
        differing += (opaque.Bits()[i] & 0xFFFFFF) != (transparent.Bits()[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

TEST(Watermark, TwoThreadsDrawTheSameAsOne) {
    TBitmap32 reference = FilledPicture(260, 30, kGrey);
    DrawWatermark(reference, kText, QPoint(3, 3));
    std::vector<TBitmap32> drawn(2, FilledPicture(260, 30, kGrey));
    std::thread other([&] {
        DrawWatermark(drawn[0], kText,
                      GetWatermarkPos(drawn[0], kText, TWatermarkPlace::TopLeft) + QPoint(-4, 3));
    });
    DrawWatermark(drawn[1], kText, QPoint(3, 3));
    other.join();
    for (const TBitmap32& picture : drawn)
        EXPECT_TRUE(std::equal(picture.Bits(), picture.Bits() + 260 * 30, reference.Bits()));
}

// The text's height follows the result's shorter side when a share is chosen; without one it stays the
// design's 14 points (19 pixels) on every picture.
TEST(WatermarkPointSize, IsTheShareOfTheShorterSide) {
    struct TCase {
        int Width, Height;
        double Share;
        int Points;
    };
    const TCase cases[] = {
        {6000, 4000, 0, 14},  // no share chosen: the design's size, even on 24 megapixels
        {100, 80, 0, 14},     //
        {6000, 4000, 3, 90},  // 120 pixels
        {4000, 6000, 3, 90},  // the shorter side, upright too
        {800, 600, 2.5, 11},  // 15 pixels
        {40, 30, 1, 1},       // never below a point
        {1000, 1000, 50, 375} // the largest share: 500 pixels
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WatermarkPointSize(c.Width, c.Height, c.Share), c.Points)
            << c.Width << "x" << c.Height << " at " << c.Share << " %";
}
