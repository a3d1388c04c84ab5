/*
 * Assembles Windows metafiles record by record with TWmfBuilder, decodes them and checks the size
 * and chosen pixels of the result. The first tests settle where the picture size comes from: the
 * placeable header, the window extent, or the bounds of the drawing. The next cover state that
 * lasts from record to record, namely the window mapping, the object slots and the saved states,
 * and then bitmaps, text and a real file. The last ones feed damaged, endless or headerless input.
 * Order matters within a file, as an object gets its slot number from the records before it.
 */
#include "pipeline/drawing/metafile/WmfDecoder.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/FourColourAssertion.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Records with coordinates list them backwards, vertical before horizontal: kRectangle takes
// bottom, right, top, left, and kSetWindowExt takes height, then width.
constexpr uint16_t kSaveDc = 0x001E, kRestoreDc = 0x0127, kSelectObject = 0x012D, kDeleteObject = 0x01F0;
constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kCreatePen = 0x02FA, kCreateBrush = 0x02FC;
constexpr uint16_t kPolygon = 0x0324, kRectangle = 0x041B, kTextOut = 0x0521, kStretchDib = 0x0F43;
constexpr uint16_t kSetBkColor = 0x0201, kExtTextOut = 0x0A32;
// What a pixel holds when nothing was drawn on it. Its zero alpha tells it apart from the opaque
// white of a text background.
constexpr TColor32 kClear = Color32(255, 255, 255, 0);
constexpr TColor32 kGreen = Color32(0, 255, 0);

// A solid brush of a COLORREF (red in the low byte), and the null pen, so shapes are exactly their fill.
TWmfBuilder& SolidFill(TWmfBuilder& wmf, uint32_t colorRef, int brushSlot = 0) {
    // The colour is split into two words, low one first: 0x00FF00 becomes 0xFF00 and 0. The slots
    // are predicted, not returned, so brushSlot must be the lowest free slot and the one after it
    // must be free as well. Objects created after a default call therefore start at slot 2.
    return wmf.Record(kCreateBrush, {0, int(colorRef & 0xFFFF), int(colorRef >> 16), 0})
        .Record(kSelectObject, {brushSlot})
        .Record(kCreatePen, {5, 0, 0, 0, 0})
        .Record(kSelectObject, {brushSlot + 1});
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ErrorText([&] { DecodeWmf(bytes); });
}

} // namespace

TEST(WmfDecoder, PictureSizeComesFromThePlaceableBoxAt96Dpi) {
    // 2880 units at 1440 to the inch are 2 inches, or 192 pixels at 96 dpi; 1440 units give 96. No
    // record draws, so both corners stay clear.
    const TBitmap32 blank = DecodePicture(TWmfBuilder().Placeable(2880, 1440, 1440), "WMF", {});
    EXPECT_EQ(blank.Width(), 192);
    EXPECT_EQ(blank.Height(), 96);
    EXPECT_EQ(blank.Pixel(0, 0), kClear);
    EXPECT_EQ(blank.Pixel(191, 95), kClear);
}

TEST(WmfDecoder, WithoutPlaceableHeaderTheWindowExtentGivesTheSize) {
    TWmfBuilder wmf;
    wmf.Record(kSetWindowExt, {30, 40});
    // The rectangle covers the left half, x from 0 to 20, so x = 10 is filled and x = 30 is not.
    SolidFill(wmf, 0x00FF00).Record(kRectangle, {30, 20, 0, 0});
    const TBitmap32 picture = DecodeWmf(wmf.Plain());
    ASSERT_EQ(picture.Width(), 40);
    ASSERT_EQ(picture.Height(), 30);
    EXPECT_EQ(picture.Pixel(10, 15), kGreen);
    EXPECT_EQ(picture.Pixel(30, 15), kClear);
}

// Without a window, logical units are pixels and the picture is as large as what the records draw.
TEST(WmfDecoder, WithoutAnyWindowTheDrawingsBoundsGiveTheSize) {
    TWmfBuilder wmf;
    // 40 - 10 wide and 50 - 20 high make 30 x 30, and logical (10, 20) becomes pixel (0, 0).
    SolidFill(wmf, 0x00FF00).Record(kRectangle, {50, 40, 20, 10}); // bottom, right, top, left
    const TBitmap32 picture = DecodeWmf(wmf.Plain());
    ASSERT_EQ(picture.Width(), 30);
    ASSERT_EQ(picture.Height(), 30);
    EXPECT_EQ(picture.Pixel(0, 0), kGreen);
    EXPECT_EQ(picture.Pixel(29, 29), kGreen);
}

TEST(WmfDecoder, ShapesFollowTheWindowMapping) {
    TWmfBuilder wmf;
    // A 10 x 10 window from (-5, -5) spread over the 100 x 100 picture: logical (0, 0) is its centre.
    wmf.Record(kSetWindowOrg, {-5, -5}).Record(kSetWindowExt, {10, 10});
    // Each logical unit covers 10 pixels, so 0..5 maps to (0 + 5) * 10 = 50 up to 100: only the
    // lower right quarter is filled.
    SolidFill(wmf, 0x00FF00).Record(kRectangle, {5, 5, 0, 0});
    const TBitmap32 picture = DecodeWmf(wmf.Placeable(100, 100, 96));
    EXPECT_EQ(picture.Pixel(75, 75), kGreen);
    EXPECT_EQ(picture.Pixel(25, 25), kClear);
    EXPECT_EQ(picture.Pixel(25, 75), kClear);
}

TEST(WmfDecoder, NewObjectsTakeTheLowestFreeSlot) {
    TWmfBuilder wmf;
    wmf.Record(kCreateBrush, {0, 0x00FF, 0, 0})       // red, slot 0
        .Record(kCreateBrush, {0, 0x0000, 0x00FF, 0}) // blue, slot 1
        .Record(kCreatePen, {5, 0, 0, 0, 0})          // null pen, slot 2
        .Record(kSelectObject, {2})
        .Record(kDeleteObject, {0})
        .Record(kCreateBrush, {0, 0xFF00, 0, 0}) // green, back in slot 0
        .Record(kSelectObject, {0})
        .Record(kSelectObject, {7}) // empty: ignored
        .Record(kRectangle, {10, 10, 0, 0});
    // Green shows that the freed slot 0 was used again and that selecting the empty slot 7 left
    // the brush in place.
    EXPECT_EQ(DecodeWmf(wmf.Placeable(10, 10, 96)).Pixel(5, 5), kGreen);
}

TEST(WmfDecoder, SavedStatesComeBack) {
    TWmfBuilder wmf;
    SolidFill(wmf, 0x00FF00).Record(kSaveDc, {});
    // The red brush lands in slot 2, after the two objects of SolidFill. Restoring -1 goes back to
    // the most recently saved state, which had the green brush selected.
    wmf.Record(kCreateBrush, {0, 0x00FF, 0, 0}).Record(kSelectObject, {2}).Record(kRestoreDc, {-1});
    wmf.Record(kRectangle, {10, 10, 0, 0});
    EXPECT_EQ(DecodeWmf(wmf.Placeable(10, 10, 96)).Pixel(5, 5), kGreen);
}

TEST(WmfDecoder, BitmapsAreDrawnStretchedUpright) {
    const TBitmap32 dib = FourColourBitmap();
    std::vector<uint8_t> params;
    // Two words of raster operation, low word first, and one of colour usage come before the
    // coordinates. The bitmap itself follows directly after these eleven words.
    for (int word : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 0, 0}) // SRCCOPY, 2 x 2 from (0, 0) onto 40 x 40
        AppendLe16(params, uint32_t(word));
    const std::vector<uint8_t> bits = DibBytes(dib);
    params.insert(params.end(), bits.begin(), bits.end());
    TWmfBuilder wmf;
    wmf.Record(kStretchDib, params);
    const TBitmap32 picture = DecodeWmf(wmf.Placeable(40, 40, 96));
    EXPECT_TRUE(ShowsFourColours(picture));
}

TEST(WmfDecoder, TextIsDrawnInTheTextColourOverItsBackground) {
    TWmfBuilder wmf;
    // Length, then the characters two to a word with the first in the low byte, then y and x. No
    // colours are set, so the defaults apply: black text on opaque white.
    wmf.Record(kTextOut, {2, 'H' | ('I' << 8), 4, 4});
    const TBitmap32 picture = DecodeWmf(wmf.Placeable(60, 30, 96));
    int dark = 0, opaqueWhite = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Each comparison adds 0 or 1. The threshold lets nearly black pixels count too, so
            // smoothed glyph edges do no harm.
            dark += GreenComponent(picture.Pixel(x, y)) < 64 && AlphaComponent(picture.Pixel(x, y)) == 255;
            opaqueWhite += picture.Pixel(x, y) == Color32(255, 255, 255);
        }
    }
    EXPECT_GT(dark, 10);        // black glyphs
    EXPECT_GT(opaqueWhite, 10); // the opaque background box behind them
    EXPECT_EQ(picture.Pixel(59, 29), kClear);
}

TEST(WmfDecoder, ExtTextOutFillsAndClipsToItsRectangle) {
    constexpr int kOpaque = 2, kClipped = 4;
    TWmfBuilder filled;
    // The text has no characters, so the opaque rectangle, filled with the background colour, is
    // all there is to draw.
    filled.Record(kSetBkColor, {0xFF00, 0}).Record(kExtTextOut, {0, 0, 0, kOpaque, 0, 0, 20, 20});
    const TBitmap32 box = DecodeWmf(filled.Placeable(40, 30, 96));
    EXPECT_EQ(box.Pixel(10, 10), kGreen);
    EXPECT_EQ(box.Pixel(30, 10), kClear);

    TWmfBuilder clipped;
    // The text starts at (4, 4) while its clipping rectangle ends at (1, 1), so none of it may
    // appear. The loops start at 1 because pixel (0, 0) lies inside that rectangle.
    clipped.Record(kExtTextOut, {4, 4, 2, kClipped, 0, 0, 1, 1, 'H' | ('I' << 8)});
    const TBitmap32 nothing = DecodeWmf(clipped.Placeable(40, 30, 96));
    for (int y = 1; y < 30; ++y)
        for (int x = 1; x < 40; ++x)
            ASSERT_EQ(nothing.Pixel(x, y), kClear) << x << "," << y;
}

TEST(WmfDecoder, RealFileFromADrawingProgram) {
    const TBitmap32 ant = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/ant.wmf", {});
    EXPECT_EQ(ant.Width(), 211);
    EXPECT_EQ(ant.Height(), 137);
    EXPECT_EQ(ant.Pixel(0, 0), kClear);
    int red = 0;
    for (int y = 0; y < ant.Height(); ++y)
        for (int x = 0; x < ant.Width(); ++x)
            red += ant.Pixel(x, y) == Color32(255, 0, 0);
    EXPECT_GT(red, 3000); // the red ant's body
}

TEST(WmfDecoder, DamagedRecordsAreSkippedAndARecordPastTheEndStopsPlaying) {
    TWmfBuilder wmf;
    SolidFill(wmf, 0x00FF00);
    wmf.Record(kPolygon, {1000, 0, 0, 5, 5}) // counts 1000 points, holds 2: skipped
        .Record(kRectangle, {10, 5, 0, 0});  // still drawn
    for (int i = 0; i < 5000; ++i)
        wmf.Record(kSaveDc, {}); // more saved states than kept: no harm
    // A bare record header whose size, counted in 16-bit words, reaches far beyond the file.
    // Playing must stop here, so the next rectangle, the right half, stays undrawn and pixel (7,
    // 5) clear.
    std::vector<uint8_t> pastTheEnd;
    AppendLe32(pastTheEnd, 100000);
    AppendLe16(pastTheEnd, kRectangle);
    wmf.Bytes(pastTheEnd).Record(kRectangle, {10, 10, 0, 5});
    const TBitmap32 picture = DecodeWmf(wmf.Placeable(10, 10, 96));
    EXPECT_EQ(picture.Pixel(2, 5), kGreen);
    EXPECT_EQ(picture.Pixel(7, 5), kClear);

    TWmfBuilder zeroLength; // a record of no length would never advance: playing stops there
    std::vector<uint8_t> empty;
    AppendLe32(empty, 0);
    AppendLe16(empty, kRectangle);
    zeroLength.Bytes(empty).Record(kRectangle, {10, 10, 0, 0});
    EXPECT_EQ(DecodeWmf(zeroLength.Placeable(10, 10, 96)).Pixel(5, 5), kClear);
}

TEST(WmfDecoder, AFileThatPaintsWithoutEndStopsWithWhatItDrew) {
    TWmfBuilder wmf;
    SolidFill(wmf, 0x0000FF);
    // Together these paint 80 million pixels on a picture of 10000. The blue rectangle after them
    // must never be reached, so the centre stays red.
    for (int i = 0; i < 8000; ++i) // far more than any real drawing paints over its whole picture
        wmf.Record(kRectangle, {100, 100, 0, 0});
    wmf.Record(kCreateBrush, {0, 0x0000, 0x00FF, 0})
        .Record(kSelectObject, {2})
        .Record(kRectangle, {100, 100, 0, 0});
    EXPECT_EQ(DecodeWmf(wmf.Placeable(100, 100, 96)).Pixel(50, 50), Color32(255, 0, 0));
}

TEST(WmfDecoder, BadHeadersFailWithAClearMessage) {
    const std::string prefix = "Cannot decode the WMF picture: ";
    std::vector<uint8_t> noUnits = TWmfBuilder().Placeable(10, 10, 96);
    // The units per inch are at byte 14, after a 4-byte key, a 2-byte handle and the 8 bytes of
    // the box.
    noUnits[14] = noUnits[15] = 0;
    EXPECT_EQ(ErrorOf({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}),
              prefix + "the file does not start with a metafile header");
    EXPECT_EQ(ErrorOf({}),
              prefix + "the file is cut short (it ends at byte 0; 2 bytes were expected at byte 0)");
    EXPECT_EQ(ErrorOf(noUnits), prefix + "the placeable header gives 0 units per inch");
    // Setting a background colour is a valid record but paints nothing, so there are no bounds to
    // fall back on.
    EXPECT_EQ(ErrorOf(TWmfBuilder().Record(kSetBkColor, {0, 0}).Plain()),
              prefix + "it has neither a placeable header nor a window extent, and draws nothing to take a "
                       "size from");
    EXPECT_EQ(ErrorOf(TWmfBuilder().Placeable(0, 10, 96)), prefix + "the header gives an empty picture size");
    // At 1 unit per inch each side would be 30000 * 96 = 2880000 pixels. Only the name of the
    // limit is looked for, not the whole message.
    EXPECT_NE(ErrorOf(TWmfBuilder().Placeable(30000, 30000, 1)).find("MaxPicturePixels"), std::string::npos);
}
