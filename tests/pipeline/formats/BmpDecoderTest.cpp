/*
 * Feeds DecodeBmp small bitmaps built in memory and checks either their pixels or the reason for
 * refusing them. Fixture fills in the header and the stored bytes, WithMasks and WithPalette add
 * the colour tables to a copy, and BmpFile turns the result into a file. Both tests are tables, so
 * a new kind of bitmap needs one more row.
 */
#include "pipeline/formats/bmp/BmpDecoder.h"

#include "tests/pipeline/BmpFixtures.h"
#include "tests/pipeline/ErrorText.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr TColor32 kBlack = Color32(0, 0, 0);
// Stored as {2, 3}, {0, 1} with the bottom row first, indices into this palette read 0, 1, 2, 3
// from the top, so the expected picture is the palette itself.
const std::vector<TColor32> kFourColours = {Color32(200, 0, 0), Color32(0, 200, 0), Color32(0, 0, 200),
                                            Color32(90, 90, 90)};

struct TVariant {
    std::string Name;
    TBmpFixture Fixture;
    std::vector<TColor32> Expected; // a 2 x 2 picture, top row first
};

TBmpFixture Fixture(uint32_t headerSize, int32_t height, uint16_t bits, uint32_t compression,
                    std::vector<uint8_t> pixels) {
    TBmpFixture fixture;
    fixture.HeaderSize = headerSize;
    fixture.Width = 2;
    fixture.Height = height;
    fixture.BitCount = bits;
    // Its meaning can hang on the depth: 4 is RLE24 at 24 bits per pixel, but JPEG data at 0.
    fixture.Compression = compression;
    // For run-length kinds these are the codes themselves. In the first RLE8 variant, 2, 1 writes
    // index 1 twice into the bottom row, 0, 0 ends the row, 0, 2, 1, 0 moves one pixel right and
    // 0, 1 ends the picture, so the top row is never written and comes out black. A literal group
    // is padded to an even length and loses what lies past the right edge.
    fixture.Pixels = std::move(pixels);
    return fixture;
}

// Masks go in the order red, green, blue and, if there is a fourth, alpha; a fourth of zero leaves
// the picture opaque. The fixture is taken by value, so calls can be nested.
TBmpFixture WithMasks(TBmpFixture fixture, std::vector<uint32_t> masks) {
    fixture.Masks = std::move(masks);
    return fixture;
}

// A declared count of 0 leaves the palette size to the depth: 4 entries at 2 bits, 16 at 4 and 256
// at 8, which is why callers without a count pad short palettes.
TBmpFixture WithPalette(TBmpFixture fixture, std::vector<TColor32> palette, uint32_t declared = 0,
                        bool threeBytes = false) {
    fixture.Palette = std::move(palette);
    fixture.ColoursUsed = declared;
    fixture.ThreeBytePalette = threeBytes;
    return fixture;
}

// The filler is a colour that no variant expects, so an index or offset that slips into it shows.
std::vector<TColor32> Oversized(std::vector<TColor32> palette, size_t size) {
    palette.resize(size, Color32(1, 2, 3));
    return palette;
}

} // namespace

// Every kind of bitmap Windows reads, built from a few bytes, with the pixels it must give. Stored rows
// come bottom row first unless the height is negative.
TEST(BmpDecoder, EveryVariantGivesItsPixels) {
    // A narrow field is shifted up to 8 bits, not stretched to 255: 31 in 5 bits gives 248, 63 in
    // 6 bits 252 and 15 in 4 bits 240. In the 4-4-4-4 variant 0x80F0 thus gives alpha 128 and
    // green 240. The fourth byte of a 32-bit pixel is alpha when uncompressed or under an alpha
    // mask, and padding under three masks: 0x80112233 is opaque in one variant and has alpha 0x80
    // in two others.
    const std::vector<TVariant> variants = {
        {"16-bit 5-6-5 bit fields, 40-byte header",
         WithMasks(Fixture(40, 2, 16, 3, PackedRows({{0x001F, 0xFFFF}, {0xF800, 0x07E0}}, 16)),
                   {0xF800, 0x07E0, 0x001F}),
         {Color32(248, 0, 0), Color32(0, 252, 0), Color32(0, 0, 248), Color32(248, 252, 248)}},
        {"16-bit 5-5-5 bit fields, 40-byte header",
         WithMasks(Fixture(40, 2, 16, 3, PackedRows({{0x001F, 0x7FFF}, {0x7C00, 0x03E0}}, 16)),
                   {0x7C00, 0x03E0, 0x001F}),
         {Color32(248, 0, 0), Color32(0, 248, 0), Color32(0, 0, 248), Color32(248, 248, 248)}},
        {"16-bit 4-4-4-4 with alpha, 124-byte header",
         WithMasks(Fixture(124, 2, 16, 3, PackedRows({{0x000F, 0x0000}, {0xFF00, 0x80F0}}, 16)),
                   {0x0F00, 0x00F0, 0x000F, 0xF000}),
         {Color32(240, 0, 0, 240), Color32(0, 240, 0, 128), Color32(0, 0, 240, 0), Color32(0, 0, 0, 0)}},
        {"16-bit 5-6-5 in a 52-byte header",
         WithMasks(Fixture(52, 2, 16, 3, PackedRows({{0x001F, 0}, {0xF800, 0x07E0}}, 16)),
                   {0xF800, 0x07E0, 0x001F}),
         {Color32(248, 0, 0), Color32(0, 252, 0), Color32(0, 0, 248), kBlack}},
        {"32-bit X8R8G8B8 bit fields: the fourth byte is padding",
         WithMasks(
             Fixture(40, 2, 32, 3, PackedRows({{0x00000033, 0x7F000000}, {0x80112233, 0xFF445566}}, 32)),
             {0xFF0000, 0xFF00, 0xFF}),
         {Color32(0x11, 0x22, 0x33), Color32(0x44, 0x55, 0x66), Color32(0, 0, 0x33), kBlack}},
        {"32-bit alpha bit fields after a 40-byte header",
         WithMasks(
             Fixture(40, 2, 32, 6, PackedRows({{0x00000033, 0x7F000000}, {0x80112233, 0xFF445566}}, 32)),
             {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         {Color32(0x11, 0x22, 0x33, 0x80), Color32(0x44, 0x55, 0x66), Color32(0, 0, 0x33, 0),
          Color32(0, 0, 0, 0x7F)}},
        {"32-bit B-G-R masks in a 108-byte header, rows from the top",
         WithMasks(Fixture(108, -2, 32, 3, PackedRows({{0x00332211, 0}, {0x000000FF, 0x00FF0000}}, 32)),
                   {0xFF, 0xFF00, 0xFF0000, 0}),
         {Color32(0x11, 0x22, 0x33), kBlack, Color32(255, 0, 0), Color32(0, 0, 255)}},
        {"32-bit uncompressed keeps its fourth byte",
         Fixture(40, 2, 32, 0, PackedRows({{0x00000000, 0xFFFFFFFF}, {0x80112233, 0x01445566}}, 32)),
         {Color32(0x11, 0x22, 0x33, 0x80), Color32(0x44, 0x55, 0x66, 1), Color32(0, 0, 0, 0),
          Color32(255, 255, 255, 255)}},
        {"24-bit, rows from the top",
         Fixture(40, -2, 24, 0, PackedRows({{0x112233, 0x445566}, {0x778899, 0xAABBCC}}, 24)),
         {Color32(0x11, 0x22, 0x33), Color32(0x44, 0x55, 0x66), Color32(0x77, 0x88, 0x99),
          Color32(0xAA, 0xBB, 0xCC)}},
        {"2-bit palette", WithPalette(Fixture(40, 2, 2, 0, PackedRows({{2, 3}, {0, 1}}, 2)), kFourColours),
         kFourColours},
        {"8-bit palette declaring more colours than the depth needs",
         WithPalette(Fixture(40, 2, 8, 0, PackedRows({{2, 3}, {0, 1}}, 8)), Oversized(kFourColours, 300),
                     300),
         kFourColours},
        {"8-bit palette of fewer colours; an index past it is black",
         WithPalette(Fixture(40, 2, 8, 0, PackedRows({{2, 9}, {0, 1}}, 8)), kFourColours, 4),
         {kFourColours[0], kFourColours[1], kFourColours[2], kBlack}},
        {"OS/2 1.x, 4 bits, 3-byte palette entries",
         WithPalette(Fixture(12, 2, 4, 0, PackedRows({{2, 3}, {0, 1}}, 4)), Oversized(kFourColours, 16)),
         kFourColours},
        {"OS/2 2.x 64-byte header, 16 colours of 3-byte entries",
         WithPalette(Fixture(64, 2, 4, 0, PackedRows({{2, 3}, {0, 1}}, 4)), Oversized(kFourColours, 16), 0,
                     true),
         kFourColours},
        {"OS/2 2.x 16-byte header, 8 bits",
         WithPalette(Fixture(16, 2, 8, 0, PackedRows({{2, 3}, {0, 1}}, 8)), Oversized(kFourColours, 256)),
         kFourColours},
        {"RLE8: a run, a literal group, a move and the end mark",
         WithPalette(Fixture(40, 2, 8, 1, {2, 1, 0, 0, 0, 2, 1, 0, 0, 1}), kFourColours, 4),
         {kBlack, kBlack, kFourColours[1], kFourColours[1]}},
        {"RLE8 literal group",
         WithPalette(Fixture(40, 2, 8, 1, {0, 0, 0, 3, 2, 3, 0, 0, 0, 0, 1}), kFourColours, 4),
         {kFourColours[2], kFourColours[3], kBlack, kBlack}},
        {"RLE4: alternating nibbles, then a literal group cut at the edge",
         WithPalette(Fixture(40, 2, 4, 2, {2, 0x01, 0, 0, 0, 3, 0x23, 0x10, 0, 1}), kFourColours, 4),
         {kFourColours[2], kFourColours[3], kFourColours[0], kFourColours[1]}},
        {"RLE24: a run and a literal group",
         Fixture(40, 2, 24, 4,
                 {2, 0x33, 0x22, 0x11, 0, 0, 0, 3, 0xCC, 0xBB, 0xAA, 0x66, 0x55, 0x44, 9, 9, 9, 0, 0, 1}),
         {Color32(0xAA, 0xBB, 0xCC), Color32(0x44, 0x55, 0x66), Color32(0x11, 0x22, 0x33),
          Color32(0x11, 0x22, 0x33)}},
    };
    for (const TVariant& v : variants) {
        TBitmap32 picture;
        // An error is caught as text, so a refused variant reports its reason beside its name. The
        // ASSERT stops the test, since the checks below need a decoded picture.
        ASSERT_EQ(ErrorText([&] { picture = DecodeBmp(BmpFile(v.Fixture)); }), "(no error)") << v.Name;
        ASSERT_EQ(picture.Width(), 2) << v.Name;
        ASSERT_EQ(picture.Height(), 2) << v.Name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture.Pixel(i % 2, i / 2), v.Expected[size_t(i)]) << v.Name << ", pixel " << i;
    }
}

// What stays refused says why; a cut-short file fails before anything is allocated.
TEST(BmpDecoder, KindsWindowsDoesNotReadAreNamed) {
    // Two 3-byte pixels and 2 bytes of padding make 8 bytes a row, 16 in all. Cases refused for
    // their header carry these bytes only as filler.
    const std::vector<uint8_t> rows = PackedRows({{0, 0}, {0, 0}}, 24);
    struct TCase {
        std::vector<uint8_t> Bytes;
        std::string Reason;
    };
    std::vector<uint8_t> noMagic = BmpFile(Fixture(40, 2, 24, 0, rows));
    noMagic[1] = 'A';
    std::vector<uint8_t> twoPlanes = BmpFile(Fixture(40, 2, 24, 0, rows));
    // The plane count follows the 14-byte file header and the first 12 bytes of the info header,
    // hence byte 26.
    twoPlanes[26] = 2;
    std::vector<uint8_t> cutHeader = BmpFile(Fixture(124, 2, 24, 0, rows));
    // The info header would run from byte 14 to byte 138, so 60 bytes end inside it.
    cutHeader.resize(60);
    // In the run-length case one run of two pixels fills the first stored row and the data ends
    // before any end mark, so the message still names row 1.
    const std::vector<TCase> cases = {
        {BmpFile(Fixture(40, 2, 3, 0, rows)), "3 bits per pixel are not supported"},
        {BmpFile(Fixture(40, 2, 24, 1, {0, 1})), "compression 1 at 24 bits per pixel is not supported"},
        {BmpFile(Fixture(40, 2, 8, 2, {0, 1})), "compression 2 at 8 bits per pixel is not supported"},
        {BmpFile(Fixture(40, 2, 0, 4, rows)), "it holds JPEG data, which a bitmap reader does not decode"},
        {BmpFile(Fixture(40, 2, 0, 5, rows)), "it holds PNG data, which a bitmap reader does not decode"},
        {BmpFile(WithMasks(Fixture(40, 2, 32, 3, rows), {0, 0, 0})), "its colour masks are all zero"},
        {BmpFile(Fixture(8, 2, 24, 0, rows)), "an info header of 8 bytes is not supported"},
        {BmpFile(Fixture(40, 0, 24, 0, rows)), "it declares 2 x 0 pixels"},
        {twoPlanes, "2 planes are not supported (1 is)"},
        {noMagic, "the file does not start with \"BM\""},
        {BmpFile(Fixture(124, 2, 24, 0, {})),
         "the file is too short for its 2 x 2 pixels: they need 16 bytes from "
         "byte 138 and the file has 138"},
        {BmpFile(Fixture(40, 2, 24, 4, {2, 1, 2, 3})), "the run-length data is cut short in row 1 of 2"},
        {cutHeader, "the file is cut short in its info header"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorText([&] { DecodeBmp(c.Bytes); }), "Cannot decode the BMP picture: " + c.Reason);
}
