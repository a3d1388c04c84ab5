/*
 * Plays metafiles built record by record, and a few real ones, and samples the pictures they give.
 * TEmfBuilder collects the records, and Bytes(32, 24) completes them into a file for a 32 x 24
 * picture. Tests that need a fill start from BlackFill, draw simple shapes and look at pixels
 * inside and outside them, so a state that is lost or leaks into a later record shows. The damage
 * tests overwrite bytes of a good file at known offsets.
 */
#include "pipeline/drawing/metafile/EmfDecoder.h"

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

constexpr uint32_t kPolygon16 = 86, kSetWindowExt = 9, kSetViewportExt = 11, kSetMapMode = 17;
constexpr uint32_t kExcludeClipRect = 29, kIntersectClipRect = 30, kSelectClipPath = 67,
                   kExtSelectClipRgn = 75;
constexpr uint32_t kMoveTo = 27, kSaveDc = 33, kRestoreDc = 34, kSetWorldTransform = 35, kSelectObject = 37;
constexpr uint32_t kCreateBrush = 39, kDeleteObject = 40, kRectangle = 43, kLineTo = 54, kBeginPath = 59;
constexpr uint32_t kEndPath = 60, kCloseFigure = 61, kFillPath = 62, kStretchDiBits = 81, kExtTextOutW = 84;
// The top bit marks a stock object, which needs no create record. int64_t holds these unsigned
// values as well as negative arguments such as -1.
constexpr int64_t kBlackBrush = 0x80000004, kNullPen = 0x80000008;
constexpr int64_t kOne = 0x3F800000, kSixteen = 0x41800000; // as 32-bit floats
// White with zero alpha is what an untouched pixel reads as, so it differs from white paint in
// alpha alone.
constexpr TColor32 kClear = Color32(255, 255, 255, 0);
constexpr TColor32 kBlack = Color32(0, 0, 0);

TEmfBuilder BlackFill() {
    TEmfBuilder emf;
    // Without a pen a rectangle has no outline, so the pixels just outside it stay untouched.
    emf.Record(kSelectObject, {kBlackBrush}).Record(kSelectObject, {kNullPen});
    return emf;
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ErrorText([&] { DecodeEmf(bytes); });
}

} // namespace

TEST(EmfDecoder, PictureSizeComesFromTheFrame) {
    const TBitmap32 blank = DecodePicture(TEmfBuilder().Bytes(32, 24), "EMF", {});
    EXPECT_EQ(blank.Width(), 32);
    EXPECT_EQ(blank.Height(), 24);
    EXPECT_EQ(blank.Pixel(0, 0), kClear);
}

TEST(EmfDecoder, StockObjectsAndCreatedBrushesFill) {
    TEmfBuilder emf = BlackFill();
    emf.Record(kRectangle, {0, 0, 16, 24})
        .Record(kCreateBrush, {1, 0, 0x0000FF, 0}) // red
        .Record(kSelectObject, {1})
        .Record(kDeleteObject, {1})
        .Record(kSelectObject, {1}) // deleted: the red brush stays selected
        .Record(kRectangle, {16, 0, 24, 24});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(8, 12), kBlack);
    EXPECT_EQ(picture.Pixel(20, 12), Color32(255, 0, 0));
    EXPECT_EQ(picture.Pixel(28, 12), kClear);
}

TEST(EmfDecoder, AnisotropicMappingScalesTheWindowOntoTheViewport) {
    TEmfBuilder emf = BlackFill();
    // The mode comes first because Windows ignores extents in the default text mode. 50 of 100
    // window units become 16 of 32 pixels across and 12 of 24 down, so the other two samples fall
    // right of the rectangle and below it.
    emf.Record(kSetMapMode, {8})
        .Record(kSetWindowExt, {100, 100})
        .Record(kSetViewportExt, {32, 24})
        .Record(kRectangle, {0, 0, 50, 50});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(8, 6), kBlack);
    EXPECT_EQ(picture.Pixel(24, 6), kClear);
    EXPECT_EQ(picture.Pixel(8, 18), kClear);
}

TEST(EmfDecoder, WorldTransformMovesShapesAndSavedStatesRestoreIt) {
    TEmfBuilder emf = BlackFill();
    // The matrix moves x by 16, so the first rectangle lands on 16 to 24. The argument -1 restores
    // the latest saved state; if the shift stayed, the second rectangle would miss (4, 20).
    emf.Record(kSaveDc, {})
        .Record(kSetWorldTransform, {kOne, 0, 0, kOne, kSixteen, 0})
        .Record(kRectangle, {0, 0, 8, 8})
        .Record(kRestoreDc, {-1})
        .Record(kRectangle, {0, 16, 8, 24});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(20, 4), kBlack);
    EXPECT_EQ(picture.Pixel(4, 4), kClear);
    EXPECT_EQ(picture.Pixel(4, 20), kBlack);
}

TEST(EmfDecoder, ShapesBlownUpBeyondTheDeviceRangeAreSkippedNotStalled) {
    // Found by fuzzing: a rounded rectangle under a shear of 1e28 kept the painter busy for minutes.
    constexpr uint32_t kRoundRect = 44;
    constexpr int64_t kHuge = 0x6E013F39; // 1e28 as a 32-bit float
    TEmfBuilder emf = BlackFill();
    // Each corner's x gains 1e28 times its y, so the corner (30, 2) goes to about 2e28. The
    // restore after the skipped shape must still work, or the last rectangle would be blown up
    // too.
    emf.Record(kSaveDc, {})
        .Record(kSetWorldTransform, {kOne, kHuge, kHuge, kOne, 0, 0})
        .Record(kRoundRect, {30, 2, 60, 40, 8, 8})
        .Record(kRestoreDc, {-1})
        .Record(kRectangle, {0, 0, 8, 8});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(4, 4), kBlack) << "drawing goes on after the skipped shape";
    EXPECT_EQ(picture.Pixel(20, 12), kClear);
}

TEST(EmfDecoder, ClipsLimitDrawingUntilTheStateIsRestored) {
    TEmfBuilder emf = BlackFill();
    // Two clips are tried in turn, each within its own save and restore. The first leaves x 0 to
    // 16 without the top left 8 x 8. The second is a path: its rectangle is recorded, not painted,
    // and mode 5 makes it replace the clip. The last rectangle lies outside both areas, so a clip
    // that outlived its restore would hide it.
    emf.Record(kSaveDc, {})
        .Record(kIntersectClipRect, {0, 0, 16, 24})
        .Record(kExcludeClipRect, {0, 0, 8, 8})
        .Record(kRectangle, {0, 0, 32, 12})
        .Record(kRestoreDc, {-1})
        .Record(kSaveDc, {})
        .Record(kBeginPath, {})
        .Record(kRectangle, {24, 12, 32, 24})
        .Record(kEndPath, {})
        .Record(kSelectClipPath, {5})
        .Record(kRectangle, {0, 12, 32, 24})
        .Record(kRestoreDc, {-1})
        .Record(kExtSelectClipRgn, {0, 5}) // no region: clipping ends
        .Record(kRectangle, {30, 0, 32, 2});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(4, 4), kClear);  // excluded
    EXPECT_EQ(picture.Pixel(12, 4), kBlack); // inside the clip rectangle
    EXPECT_EQ(picture.Pixel(20, 4), kClear); // outside it
    EXPECT_EQ(picture.Pixel(28, 18), kBlack);
    EXPECT_EQ(picture.Pixel(4, 18), kClear); // outside the clip path
    EXPECT_EQ(picture.Pixel(31, 1), kBlack);
}

TEST(EmfDecoder, PathsAreFilledWhenAsked) {
    TEmfBuilder emf = BlackFill();
    // The triangle's long side runs from (32, 0) to (0, 24). At (26, 18) the shares 26/32 and
    // 18/24 add up to more than 1, so that point is outside.
    emf.Record(kBeginPath, {})
        .Record(kMoveTo, {0, 0})
        .Record(kLineTo, {32, 0})
        .Record(kLineTo, {0, 24})
        .Record(kCloseFigure, {})
        .Record(kEndPath, {})
        .Record(kRectangle, {30, 20, 32, 24}) // recorded into the path, so drawn only with it
        .Record(kFillPath, {0, 0, 0, 0});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_EQ(picture.Pixel(4, 4), kBlack);
    EXPECT_EQ(picture.Pixel(26, 18), kClear);
    EXPECT_EQ(picture.Pixel(31, 23), kBlack);
}

TEST(EmfDecoder, StretchDiBitsDrawsTheBitmapUpright) {
    const TBitmap32 dib = FourColourBitmap();
    const std::vector<uint8_t> packed = DibBytes(dib);
    // The 18 fields take 72 bytes and the record's type and size 8, so the 40-byte bitmap header
    // starts at byte 80 of the record and the bits at 120. A field added or dropped here shifts
    // both offsets. The 2 x 2 source is stretched over the whole picture.
    std::vector<uint8_t> body;
    // bounds, destination, source, source size, then where the header and the bits are in the record
    for (uint32_t value : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 2u, 2u, 80u, 40u, 120u,
                           uint32_t(packed.size() - 40), 0u, 0x00CC0020u, 32u, 24u})
        AppendLe32(body, value);
    body.insert(body.end(), packed.begin(), packed.end());
    TEmfBuilder emf;
    emf.RawRecord(kStretchDiBits, body);
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    EXPECT_TRUE(ShowsFourColours(picture));
}

TEST(EmfDecoder, TextIsDrawn) {
    TEmfBuilder emf;
    // 17 fields and the 8 bytes of type and size put the string at byte 76. Two UTF-16 letters
    // packed in one word take 4 bytes, so the advances of 12 each start at 80.
    emf.Record(kExtTextOutW,
               {0, 0, 0, 0, 1, 0, 0, 2, 2, 2, 76, 0, 0, 0, 0, 0, 80, 'H' | ('I' << 16), 12, 12});
    const TBitmap32 picture = DecodeEmf(emf.Bytes(32, 24));
    // Glyph shapes depend on the font, so only a number of dark opaque pixels is asked for, not
    // their places.
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            dark += GreenComponent(picture.Pixel(x, y)) < 64 && AlphaComponent(picture.Pixel(x, y)) == 255;
    EXPECT_GT(dark, 10);
}

TEST(EmfDecoder, PlaysEveryRecordKindOfTheShapesFixture) {
    const TBitmap32 picture = DecodeEmf(ShapesEmf());
    int opaque = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            opaque += AlphaComponent(picture.Pixel(x, y)) == 255;
    EXPECT_GT(opaque, 300);
}

TEST(EmfDecoder, RealFileFromADiagramProgram) {
    const TBitmap32 diagram = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/EA-test-file-002.emf", {});
    EXPECT_EQ(diagram.Width(), 882);
    EXPECT_EQ(diagram.Height(), 898);
    // Its diagram lies above its frame; only the caption falls inside, as an office suite shows it too.
    int dark = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 300; ++x)
            dark += GreenComponent(diagram.Pixel(x, y)) < 64;
    EXPECT_GT(dark, 100);
}

// Made by LibreOffice Draw from one SVG drawing, once as WMF and once as EMF: a background, a thick curve,
// a dashed polyline, text, a circle and a 2 x 2 bitmap stretched without smoothing.
TEST(MetafileDecoders, RealFilesFromAnOfficeSuite) {
    const TBitmap32 emf = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/libreoffice_drawing.emf", {});
    const TBitmap32 wmf = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/libreoffice_drawing.wmf", {});
    for (const TBitmap32* drawing : {&emf, &wmf}) {
        ASSERT_EQ(drawing->Width(), 279);
        ASSERT_EQ(drawing->Height(), 179);
        EXPECT_EQ(drawing->Pixel(5, 5), Color32(255, 255, 224));
        EXPECT_EQ(drawing->Pixel(93, 111), Color32(255, 128, 0));
        EXPECT_EQ(drawing->Pixel(200, 100), Color32(255, 0, 0));
        EXPECT_EQ(drawing->Pixel(260, 100), Color32(0, 255, 0));
        EXPECT_EQ(drawing->Pixel(200, 160), Color32(0, 0, 255));
        EXPECT_EQ(drawing->Pixel(260, 160), Color32(255, 255, 0));
        int textRed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 140; ++x)
                textRed +=
                    RedComponent(drawing->Pixel(x, y)) > 150 && GreenComponent(drawing->Pixel(x, y)) < 60;
        EXPECT_GT(textRed, 100);
    }

    // The same drawing through the two kinds of records comes out nearly the same (edges of text and curves
    // aside).
    int differing = 0;
    // Both sizes were asserted above, so one pair of loops fits both pictures. Of 279 x 179 =
    // 49941 pixels, fewer than 4161 may differ.
    for (int y = 0; y < emf.Height(); ++y)
        for (int x = 0; x < emf.Width(); ++x)
            differing += emf.Pixel(x, y) != wmf.Pixel(x, y);
    EXPECT_LT(differing, emf.Width() * emf.Height() / 12);
}

TEST(EmfDecoder, DamagedRecordsAreSkippedAndABadRecordSizeStopsPlaying) {
    TEmfBuilder emf = BlackFill();
    emf.Record(kPolygon16, {0, 0, 0, 0, 500, 0}) // counts 500 points, holds 1: skipped
        .Record(kRectangle, {0, 0, 16, 24});
    std::vector<uint8_t> bytes = emf.Bytes(32, 24);
    const std::vector<uint8_t> drawn = bytes;
    // A record of 10 bytes (not whole words) before the end-of-file record; then one running past the end.
    std::vector<uint8_t> odd = TEmfBuilder().Record(kRectangle, {16, 0, 32, 24}).Bytes(32, 24);
    // The first record follows the 88-byte header, and its size field sits 4 bytes in. The low
    // byte becomes 10, which is not a multiple of 4.
    odd[88 + 4] = 10;
    std::vector<uint8_t> past = TEmfBuilder().Record(kRectangle, {16, 0, 32, 24}).Bytes(32, 24);
    // Changing the second byte of the size turns 24 into 0x7F18, or 32536 bytes, far past the end
    // of the file.
    past[88 + 5] = 0x7F;
    const TBitmap32 picture = DecodeEmf(drawn);
    EXPECT_EQ(picture.Pixel(8, 12), kBlack);
    EXPECT_EQ(picture.Pixel(24, 12), kClear);
    // The rectangle in these files would be filled with the default white brush; kClear differs
    // from that in alpha, so the check still tells drawn from not drawn.
    for (const std::vector<uint8_t>* bad : {&odd, &past})
        EXPECT_EQ(DecodeEmf(*bad).Pixel(24, 12), kClear);
}

TEST(EmfDecoder, BadHeadersFailWithAClearMessage) {
    const std::string prefix = "Cannot decode the EMF picture: ";
    const std::vector<uint8_t> good = TEmfBuilder().Bytes(32, 24);
    std::vector<uint8_t> notEmf = good;
    notEmf[0] = 2;
    std::vector<uint8_t> noSignature = good;
    noSignature[40] = 'X';
    std::vector<uint8_t> empty = good;
    std::vector<uint8_t> nothingShown; // bounds (0, 0)-(-1, -1) and an empty frame
    for (uint32_t value : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u, 0u, 0u})
        AppendLe32(nothingShown, value);
    // Bounds and frame are two rectangles of four values each, side by side from byte 8 to byte
    // 40, so one copy empties both.
    std::copy(nothingShown.begin(), nothingShown.end(), empty.begin() + 8);
    std::vector<uint8_t> huge = good;
    // Byte 35 is the top byte of the frame's right edge, counted in hundredths of a millimetre:
    // 0x7F000000 of them is about 21 km.
    huge[35] = 0x7F; // a frame kilometres wide
    EXPECT_EQ(ErrorOf(notEmf), prefix + "the file does not start with an enhanced metafile header");
    EXPECT_EQ(ErrorOf(noSignature), prefix + "the header lacks the EMF signature");
    EXPECT_EQ(ErrorOf(empty), prefix + "the header gives an empty picture size");
    EXPECT_EQ(ErrorOf({good.begin(), good.begin() + 50}),
              prefix + "the file is cut short (it ends at byte 50; 12 bytes were expected at byte 44)");
    EXPECT_NE(ErrorOf(huge).find("MaxPicturePixels"), std::string::npos);
}
