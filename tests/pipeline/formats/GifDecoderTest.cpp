// The GIF reader decodes the first frame itself; the pixels must be those Qt's reader gave, drawn over black,
// and a frame whose data is damaged or cut short must fail rather than give a picture partly read.
#include "pipeline/formats/web/GifDecoder.h"

#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/QtReaderReference.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace lumora;
using namespace lumora::test;

// The cases below name only the fields of a GIF they change; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using TBytes = std::vector<uint8_t>;
using TColours = std::vector<TColor32>;

// Four colours match the default 2-bit codes: each index from 0 to 3 has an entry, so an index
// past the table comes up only where a case shortens the table or codes wider indices.
const TColours kFour{Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(255, 255, 0)};
// Shares no colour with kFour, so a pixel taken from the wrong table shows up in the comparison.
const TColours kOtherFour{Color32(10, 20, 30), Color32(40, 50, 60), Color32(70, 80, 90),
                          Color32(100, 110, 120)};

// Everything the reader looks at in a file of one frame; the frame's data is LZW-coded from Indices unless
// Data is given.
struct TGif {
    // The default frame below covers this 4 x 3 screen exactly, so a case that changes no sizes
    // needs 12 indices.
    uint16_t ScreenWidth = 4, ScreenHeight = 3;
    TColours Global = kFour;    // none when empty
    // Written as the whole packed byte with its top bit clear, so the file declares a table size
    // without having a table.
    uint8_t TableSizeField = 0; // used when there is no global table
    uint8_t Background = 0;
    // When set, GifFile writes a graphic control ahead of Extensions, so a second graphic control
    // placed there comes later in the file and can take the transparency back.
    std::optional<uint8_t> Transparent;
    TBytes Extensions; // after the graphic control
    uint16_t Left = 0, Top = 0, Width = 4, Height = 3;
    TColours Local;
    // Sets the flag and nothing else: Indices are coded in the order given, and the reader spreads
    // them over the rows in GIF's pass order. For 10 rows that is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9;
    // for 5 rows 0, 4, 2, 1, 3; for a single row the later passes are empty.
    bool Interlaced = false;
    int MinimumBits = 2;
    TBytes Indices;
    // Goes into the file untouched after the code size byte, so it must bring its own sub-block
    // lengths and terminator. Set but empty differs from unset: it means no data, not data coded
    // from Indices.
    std::optional<TBytes> Data;
};

// A colour table's size field: the table holds 2 << field entries, so short tables are padded.
uint8_t SizeField(size_t entries) {
    // Three entries give 1, a table of four; 256 give 7, the largest value the three bits of the
    // field can hold, so a table must not be longer than that. Up to two entries, even none, give
    // 0.
    uint8_t field = 0;
    while ((size_t(2) << field) < entries)
        ++field;
    return field;
}

// The padding has to reach exactly the size GifFile declares through the same SizeField; with
// fewer entries the reader would take the bytes after the table for colours. The table comes by
// value because it is resized here.
void AppendTable(TBytes& file, TColours colours) {
    colours.resize(size_t(2) << SizeField(colours.size()), Color32(0, 0, 0));
    for (const TColor32 c : colours)
        file.insert(file.end(), {RedComponent(c), GreenComponent(c), BlueComponent(c)});
}

// The order of the blocks is the format's own. Nothing checks that the fields agree with each
// other, which is what lets the cases build files that contradict themselves.
TBytes GifFile(const TGif& gif) {
    TBytes file{'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(file, gif.ScreenWidth);
    AppendLe16(file, gif.ScreenHeight);
    // The top bit says that a table follows and the low bits give its size: four colours make
    // 0x81.
    file.push_back(gif.Global.empty() ? gif.TableSizeField : uint8_t(0x80 | SizeField(gif.Global.size())));
    file.insert(file.end(), {gif.Background, 0});
    if (!gif.Global.empty()) AppendTable(file, gif.Global);
    // The 0x01 flag marks the index near the end of the block as transparent; the two zeros
    // between them are the delay.
    if (gif.Transparent) file.insert(file.end(), {0x21, 0xF9, 4, 0x01, 0, 0, *gif.Transparent, 0});
    file.insert(file.end(), gif.Extensions.begin(), gif.Extensions.end());
    file.push_back(0x2C);
    for (const uint16_t value : {gif.Left, gif.Top, gif.Width, gif.Height})
        AppendLe16(file, value);
    const uint8_t interlace = gif.Interlaced ? 0x40 : 0;
    // The same layout as the screen's byte, plus the interlace bit: an interlaced frame with four
    // local colours gives 0xC1.
    file.push_back(gif.Local.empty() ? interlace : uint8_t(0x80 | interlace | SizeField(gif.Local.size())));
    if (!gif.Local.empty()) AppendTable(file, gif.Local);
    file.push_back(uint8_t(gif.MinimumBits));
    // MinimumBits is used both to code the indices and to size the packed codes, and it is the
    // byte written just before, so the three agree unless a case supplies Data itself.
    const TBytes data =
        gif.Data ? *gif.Data
                 : GifSubBlocks(PackGifCodes(GifLzwCodes(gif.Indices, gif.MinimumBits), gif.MinimumBits));
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0x3B);
    return file;
}

// Indices that cycle through 0 .. count - 1 in an order that does not repeat at once.
TBytes Cycling(size_t size, unsigned count) {
    // The i / 5 term shifts the cycle by one every five indices: with a count of 4 it starts 0, 3,
    // 2, 1, 0, 0, 3, 2. The count must not be 0, nor over 256, as the indices are bytes.
    TBytes indices(size);
    for (size_t i = 0; i < size; ++i)
        indices[i] = uint8_t((i * 7 + i / 5) % count);
    return indices;
}

// The C++ standard fixes the sequence mt19937 gives for a seed, and a plain remainder keeps it so,
// where the library's distributions may differ between implementations. A failing case therefore
// fails again with the same file.
TBytes Random(size_t size, unsigned count, unsigned seed) {
    std::mt19937 random(seed);
    TBytes indices(size);
    for (uint8_t& index : indices)
        index = uint8_t(random() % count);
    return indices;
}

// Puts a 3 x 2 frame at (2, 1) on a 7 x 5 screen, which leaves a border on all four sides: two
// columns left and right, one row above and two below. The border shows how the screen is filled.
// Colour tables, background, transparency and extensions stay as passed in.
TGif Inside(TGif gif) {
    gif.ScreenWidth = 7;
    gif.ScreenHeight = 5;
    gif.Left = 2;
    gif.Top = 1;
    gif.Width = 3;
    gif.Height = 2;
    gif.Indices = {0, 1, 2, 3, 2, 1};
    return gif;
}

} // namespace

TEST(GifDecoder, PixelsAreThoseQtsReaderGave) {
    const TBytes twelve = Cycling(12, 4);
    // Graphic control with a transparent colour, then one that has none: the latter counts.
    const TBytes noTransparency{0x21, 0xF9, 4, 0x00, 0, 0, 0, 0};
    struct TCase {
        const char* Name;
        TGif Gif;
    };
    // The indices and the code size go together: Cycling(11, 11) reaches 10 and needs 4 bits,
    // while 2 bits hold only 0 to 3. In the hand-written codes for 2 bits, 4 is the clear code and
    // 5 the end code, so the list starting with 4 codes twelve pixels and simply stops.
    const TCase cases[] = {
        {"frame filling its screen", {.Indices = twelve}},
        {"frame inside its screen, on the background colour", Inside({.Background = 1})},
        {"background index past the colour table", Inside({.Background = 9})},
        {"background index one past the colour table",
         Inside({.Global = {kFour[0], kFour[1]}, .Background = 2})},
        {"transparent colour, inside the table", Inside({.Background = 1, .Transparent = 3})},
        {"transparent colour past the table", Inside({.Background = 1, .Transparent = 9})},
        {"transparent colour taken back by a later graphic control",
         Inside({.Transparent = 3, .Extensions = noTransparency})},
        {"no global table, a local one", Inside({.Global = {}, .Background = 2, .Local = kFour})},
        {"local table in place of the global one", {.Local = kOtherFour, .Indices = twelve}},
        {"background past a short local table",
         Inside({.Background = 3, .Local = {kOtherFour[0], kOtherFour[1]}})},
        {"no colour table at all",
         {.ScreenWidth = 11,
          .ScreenHeight = 1,
          .Global = {},
          .Width = 11,
          .Height = 1,
          .MinimumBits = 4,
          .Indices = Cycling(11, 11)}},
        {"no colour table, a larger declared size",
         {.ScreenWidth = 11,
          .ScreenHeight = 1,
          .Global = {},
          .TableSizeField = 2,
          .Width = 11,
          .Height = 1,
          .MinimumBits = 4,
          .Indices = Cycling(11, 11)}},
        {"indices past the global table", {.Global = {kFour[0], kFour[1]}, .Indices = twelve}},
        {"indices past the local table", {.Local = {kOtherFour[0], kOtherFour[1]}, .Indices = twelve}},
        {"indices past the table, with a transparent colour",
         {.Global = {kFour[0], kFour[1]}, .Transparent = 0, .Indices = twelve}},
        {"screen of no size: the frame's extent", Inside({.ScreenWidth = 0, .ScreenHeight = 0})},
        {"screen of no width", Inside({.ScreenWidth = 0})},
        {"frame running off the screen",
         {.ScreenWidth = 3,
          .ScreenHeight = 3,
          .Left = 1,
          .Top = 1,
          .Width = 3,
          .Height = 3,
          .Indices = Cycling(9, 4)}},
        {"frame off the screen altogether",
         {.Background = 2, .Left = 5, .Width = 2, .Indices = Cycling(6, 4)}},
        {"interlaced, 10 rows",
         {.ScreenWidth = 3,
          .ScreenHeight = 10,
          .Width = 3,
          .Height = 10,
          .Interlaced = true,
          .Indices = Cycling(30, 4)}},
        {"interlaced, 5 rows",
         {.ScreenWidth = 2,
          .ScreenHeight = 5,
          .Width = 2,
          .Height = 5,
          .Interlaced = true,
          .Indices = Cycling(10, 4)}},
        {"interlaced, 1 row", {.Height = 1, .Interlaced = true, .Indices = Cycling(4, 4)}},
        {"1-bit codes", {.Global = {kFour[0], kFour[1]}, .MinimumBits = 1, .Indices = Random(12, 2, 1)}},
        {"3-bit codes", {.Global = kOtherFour, .MinimumBits = 3, .Indices = Random(12, 8, 2)}},
        {"8-bit codes", {.MinimumBits = 8, .Indices = Random(12, 256, 3)}},
        {"9-bit codes", {.MinimumBits = 9, .Indices = Random(12, 6, 4)}},
        {"11-bit codes", {.MinimumBits = 11, .Indices = twelve}},
        {"a run of one index",
         {.ScreenWidth = 64, .ScreenHeight = 64, .Width = 64, .Height = 64, .Indices = TBytes(64 * 64, 2)}},
        {"more pixels coded than the frame holds", {.Indices = Cycling(20, 4)}},
        {"no end code after the last pixel",
         {.Data = GifSubBlocks(PackGifCodes({4, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 2))}},
        {"data in one-byte sub-blocks", {.Data = GifSubBlocks(PackGifCodes(GifLzwCodes(twelve, 2), 2), 1)}},
    };
    for (const TCase& c : cases) {
        const TBytes file = GifFile(c.Gif);
        // Qt reads the very same bytes, so no expected pixels are written down here; a mismatch
        // reports its case and the loop goes on to the next.
        EXPECT_TRUE(SamePixels(DecodeGif(file), ThroughQt(file, "gif"))) << c.Name;
    }
}

TEST(GifDecoder, LongDataFillsTheCodeTableAndClearsIt) {
    // 300 x 200 random 8-bit indices take far more than 4096 codes: the table fills and the codes go on at
    // 12 bits, or a clear code starts it again.
    const TBytes indices = Random(300 * 200, 256, 5);
    // Red equals the index, so no two entries are alike and a single wrongly decoded index changes
    // a pixel. The blue wraps around: entry 100 has 300 - 256 = 44.
    TColours palette(256);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Color32(uint8_t(i), uint8_t(255 - i), uint8_t(i * 3));
    // SIZE_MAX is out of reach for 60,000 indices, so the full table stays in use to the end; 5000
    // is reached again and again.
    for (const size_t clearEvery : {SIZE_MAX, size_t(5000)})
        for (const bool interlaced : {false, true}) {
            // Coded here and passed as Data because GifFile has no way to hand clearEvery to the
            // coder.
            const TGif gif{.ScreenWidth = 300,
                           .ScreenHeight = 200,
                           .Global = palette,
                           .Width = 300,
                           .Height = 200,
                           .Interlaced = interlaced,
                           .MinimumBits = 8,
                           .Data = GifSubBlocks(PackGifCodes(GifLzwCodes(indices, 8, clearEvery), 8))};
            const TBytes file = GifFile(gif);
            EXPECT_TRUE(SamePixels(DecodeGif(file), ThroughQt(file, "gif")))
                << clearEvery << " " << interlaced;
        }
}

TEST(GifDecoder, WhereQtReadsNoColourItsOwnRulesHold) {
    // Qt fills the screen around a frame with a local table from that table before reading it; we take the
    // colour the table gives. A frame of no width leaves the screen as it is.
    const TBitmap32 local = DecodeGif(GifFile(Inside({.Background = 1, .Local = kOtherFour})));
    // The frame starts at (2, 1), so this pixel belongs to the border: background index 1 must
    // give the local table's (40, 50, 60), not the global table's green.
    EXPECT_EQ(local.Pixel(0, 0), kOtherFour[1]);
    const TBitmap32 empty = DecodeGif(GifFile({.Background = 2, .Width = 0, .Indices = {0, 1}}));
    // A picture of no width would run the loops below without a single check and pass.
    ASSERT_EQ(empty.Width(), 4);
    for (int y = 0; y < empty.Height(); ++y)
        for (int x = 0; x < empty.Width(); ++x)
            EXPECT_EQ(empty.Pixel(x, y), kFour[2]) << x << "," << y;
}

// A frame must get all its Width x Height indices, 12 by default, before its data ends; the first
// cases stop after 7 and after 3.
TEST(GifDecoder, DamagedDataFailsWhereQtGaveAPartPicture) {
    const std::string damaged = "Cannot decode the GIF picture: the data is damaged or cut short";
    const TBytes whole = GifFile({.Indices = Cycling(12, 4)});
    // Five bytes take away the trailer and the tail of the coded data, so the file ends where the
    // frame still needs pixels.
    const TBytes cut(whole.begin(), whole.end() - 5);
    struct TCase {
        const char* Name;
        TBytes File;
        std::string Message;
    };
    // With 2-bit indices the first free code is 6. After the clear code and a 0, a 6 would still
    // be valid, as the entry just being made, but 7 is not; straight after a clear code even 6 has
    // no entry. A minimum size of 11 starts with 12-bit codes, the widest GIF has, so 12 is
    // refused. In the last case screen and frame both have no width, which leaves no extent to
    // fall back on and gives a message of its own.
    const TCase cases[] = {
        {"end code before the last pixel", GifFile({.Indices = Cycling(7, 4)}), damaged},
        {"sub-blocks end before the last pixel",
         GifFile({.Data = GifSubBlocks(PackGifCodes({4, 0, 1, 2}, 2))}), damaged},
        {"file cut inside the data", cut, damaged},
        {"code past the next free one", GifFile({.Data = GifSubBlocks(PackGifCodes({4, 0, 7, 1, 5}, 2))}),
         damaged},
        {"first code not a single index", GifFile({.Data = GifSubBlocks(PackGifCodes({4, 6, 5}, 2))}),
         damaged},
        {"minimum code size 0", GifFile({.MinimumBits = 0, .Data = GifSubBlocks({0x00})}), damaged},
        {"minimum code size 12", GifFile({.MinimumBits = 12, .Indices = Cycling(12, 4)}), damaged},
        {"no data at all", GifFile({.Data = TBytes{}}), damaged},
        {"a screen and frame of no size", GifFile({.ScreenWidth = 0, .Width = 0, .Indices = {0}}),
         "Cannot decode the GIF picture: it has no pixels"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorText([&] { DecodeGif(c.File); }), c.Message) << c.Name;
}
