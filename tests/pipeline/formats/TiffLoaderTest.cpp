/*
 * Builds TIFF files in memory, runs them through the loader and checks the pixels or the exact
 * error text that comes back. The round-trip tests describe a picture as a TTiffLayout, let
 * TiffOfSamples write it from a function of x, y and sample, and compute the expected pixels from
 * that same function, so fixture and expectation cannot drift apart. The refusal tests assemble a
 * directory entry by entry, or patch a finished file, so that its declarations disagree with its
 * data. One test bypasses the loader and compares its two ways of reading, through libtiff's RGBA
 * interface and sample by sample, against each other.
 */
#include "pipeline/formats/tiff/TiffLoader.h"

#include "pipeline/formats/PictureReader.h"
#include "pipeline/formats/tiff/TiffRgbaReader.h"
#include "pipeline/formats/tiff/TiffSampleReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/TiffFixtures.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <tiffio.h>

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr int kWidth = 37; // across three 16-pixel tiles, the last one partly outside
// With 16-pixel tiles this gives two rows of tiles, the second holding only 5 picture rows, so
// tiles are clipped at the bottom as well as on the right.
constexpr int kHeight = 21;

// Goes through the loader's normal entry point and turns its bottom-up result into a picture whose
// row 0 is the top. The name passed here is the one that appears in expected messages that quote
// the file.
TBitmap32 Decode(const std::vector<uint8_t>& tiff) {
    TBitmap32 picture;
    AssignBottomUp(picture, LoadTiffBitmap(tiff, "test.tif"));
    return picture;
}

using TRgba = std::array<int, 4>;

// Widens the channels to int so that a mismatch prints as numbers; 8-bit values would print as
// characters.
TRgba Channels(TColor32 pixel) {
    return {RedComponent(pixel), GreenComponent(pixel), BlueComponent(pixel), AlphaComponent(pixel)};
}

// A raw sample and the 8-bit value it must give.
struct TSampleValue {
    // The bits as they are written to the file: signed values masked to their depth,
    // floating-point values as their bit pattern.
    uint64_t Raw;
    int Expected;
};

// The test's own reference: round(v * 255 / (2^bits - 1)), in long double, exact for up to 32 bits.
int ScaledReference(long double value, int bits) {
    // Values that land near a half are the telling ones: at 16 bits 32767 * 255 / 65535 is 127.498
    // and gives 127, while 32768 gives 127.502 and so 128.
    return int(std::lround(value * 255 / (std::ldexp(1.0L, bits) - 1)));
}

// Takes both ends, their neighbours, the two values around the middle and twelve steps between.
// Needs bits below 64, because a shift by 64 is undefined; 64-bit samples have their own table,
// kUnsigned64Values.
std::vector<TSampleValue> UnsignedValues(int bits) {
    const uint64_t most = (uint64_t(1) << bits) - 1;
    std::vector<uint64_t> raws = {0, most, 1, most - 1, most / 2, most / 2 + 1};
    // At 8 bits these are 19, 39, 58 and so on up to 235. The product stays within 64 bits for the
    // depths used here, 32 at most.
    for (uint64_t k = 1; k < 13; ++k)
        raws.push_back(most * k / 13);
    std::vector<TSampleValue> values;
    for (uint64_t raw : raws)
        values.push_back({raw, ScaledReference((long double)raw, bits)});
    return values;
}

// Signed samples are offset to unsigned: the lowest value black, zero mid-grey, the highest white.
std::vector<TSampleValue> SignedValues(int bits) {
    // For 8 bits the range is -128 to 127 and the mask 0xFF. Then -1 is stored as 0xFF and
    // expected as 127, 0 is stored as 0 and expected as 128, and -128 is stored as 0x80 and
    // expected as 0.
    const int64_t lowest = -(int64_t(1) << (bits - 1));
    const int64_t highest = (int64_t(1) << (bits - 1)) - 1;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    std::vector<TSampleValue> values;
    // The list is spelled as int64_t throughout because a braced list in a range-for needs one
    // common type.
    for (int64_t v :
         {lowest, highest, int64_t(-1), int64_t(0), int64_t(1), lowest + 1, highest / 3, lowest / 5})
        values.push_back({uint64_t(v) & mask, ScaledReference((long double)(v - lowest), bits)});
    return values;
}

// Expects values to be clamped to 0..1 and then scaled, so -1 and minus infinity give 0, 2 and
// infinity give 255, and NaN gives 0. Works for 32 and 64 bits; 16-bit floats come from
// kHalfValues.
std::vector<TSampleValue> FloatValues(int bits) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<TSampleValue> values;
    // 0.00196 * 255 is 0.4998 and must round down to 0; 0.998039 * 255 is just under 254.5 and
    // must give 254. A reader that truncates, or rounds up too eagerly, fails on values like
    // these.
    for (double v : {0.0, 1.0, 0.5, 0.25, 0.75, -1.0, 2.0, 1e-9, 0.999, 1.0 / 3, 0.00196, 0.998039, inf, -inf,
                     std::nan("")}) {
        // The expectation starts from the value after narrowing to float, since that is what a
        // 32-bit file holds.
        const double stored = bits == 32 ? double(float(v)) : v;
        // NaN is picked out first: std::clamp would pass it through, and std::lround has no
        // defined result for it.
        const int expected = std::isnan(stored) ? 0 : int(std::lround(std::clamp(stored, 0.0, 1.0) * 255));
        const uint64_t raw = bits == 32 ? std::bit_cast<uint32_t>(float(v)) : std::bit_cast<uint64_t>(v);
        values.push_back({raw, expected});
    }
    return values;
}

// Half-precision patterns with their values: 0, 1, 0.5, 0.25, 0.75, -1, 2, 1/3 rounded, the smallest
// subnormal, infinity, NaN.
const std::vector<TSampleValue> kHalfValues = {{0x0000, 0},   {0x3C00, 255}, {0x3800, 128}, {0x3400, 64},
                                               {0x3A00, 191}, {0xBC00, 0},   {0x4000, 255}, {0x3555, 85},
                                               {0x0001, 0},   {0x7C00, 255}, {0x7E00, 0}};

// 2^63 - 1 lies just below a half of 255 steps, 2^63 just above: the rounding needs all 64 bits.
const std::vector<TSampleValue> kUnsigned64Values = {
    {0, 0}, {~uint64_t(0), 255}, {(uint64_t(1) << 63) - 1, 127}, {uint64_t(1) << 63, 128}};

// One row of the deep-sample test. Values must not be empty, as ValueAt takes an index modulo its
// size, and each Raw must fit the depth in Layout.
struct TDeepCase {
    const char* Name;
    TTiffLayout Layout;
    std::vector<TSampleValue> Values;
};

// Which of the values sample s of pixel (x, y) takes: every value appears in every sample.
const TSampleValue& ValueAt(const TDeepCase& c, int x, int y, int s) {
    // Both FixtureOf and ExpectedPixel come here, which ties what is written to what is expected.
    // With 18 values, sample 0 of pixel (2, 1) takes entry (14 + 13 + 0 + 2) % 18 = 11. The x * y
    // term keeps the rows from being mere shifts of one another.
    return c.Values[size_t(x * 7 + y * 13 + s * 5 + x * y) % c.Values.size()];
}

// Adding 127 before the division rounds to the nearest step: 128 * 128 + 127 = 16511, and 16511 /
// 255 gives 64. An exact half cannot occur because 255 is odd. Both arguments must lie in 0..255.
uint8_t Premultiplied(int value, int alpha) {
    return uint8_t((value * alpha + 127) / 255);
}

// The pixel the reader must give, from the expected 8-bit value of each sample.
TRgba ExpectedPixel(const TDeepCase& c, int x, int y) {
    const TTiffLayout& layout = c.Layout;
    const auto sample = [&](int s) { return ValueAt(c, x, y, s).Expected; };
    // Only the first extra sample can be alpha. An unspecified one is ignored and the pixel is
    // opaque, and samples after the first play no part in the result.
    const bool alpha = !layout.Extra.empty() && layout.Extra[0] != EXTRASAMPLE_UNSPECIFIED;
    switch (layout.Photometric) {
    case PHOTOMETRIC_PALETTE: {
        // A palette sample is an index, so the raw value is used and not the one scaled to 8 bits.
        const uint32_t index = uint32_t(ValueAt(c, x, y, 0).Raw);
        // Colour map entries have 16 bits, of which the upper byte is the expected channel.
        const auto entry = [&](int channel) { return TestColourMapEntry(index, channel, false) >> 8; };
        return {entry(0), entry(1), entry(2), 255};
    }
    case PHOTOMETRIC_RGB: {
        // Sample 3 exists only when there is an extra sample, so the case without alpha must leave
        // before it is asked for.
        if (!alpha) return {sample(0), sample(1), sample(2), 255};
        const int a = sample(3);
        // Associated alpha means the stored colours are already multiplied by it; multiplying
        // again would darken them. Unassociated colours are multiplied below.
        if (layout.Extra[0] == EXTRASAMPLE_ASSOCALPHA) return {sample(0), sample(1), sample(2), a};
        return {Premultiplied(sample(0), a), Premultiplied(sample(1), a), Premultiplied(sample(2), a), a};
    }
    default: {
        // Min-is-white is inverted after the scaling to 8 bits, so a sample that scales to 0 gives
        // 255.
        const int grey = layout.Photometric == PHOTOMETRIC_MINISWHITE ? 255 - sample(0) : sample(0);
        // Grey is returned as stored for both kinds of alpha, unlike RGB, where unassociated alpha
        // is multiplied in.
        return {grey, grey, grey, alpha ? sample(1) : 255};
    }
    }
}

// The base of the layout helpers: it sets depth and sample format and leaves the rest at
// TTiffLayout's defaults. Rgb builds on it, and the helpers below each take a layout by value and
// return the changed copy, so calls can be nested freely inside a table.
TTiffLayout Grey(uint16_t bits, uint16_t format = SAMPLEFORMAT_UINT) {
    TTiffLayout layout;
    layout.Bits = bits;
    layout.Format = format;
    return layout;
}

TTiffLayout Rgb(uint16_t bits, uint16_t format = SAMPLEFORMAT_UINT) {
    TTiffLayout layout = Grey(bits, format);
    layout.Photometric = PHOTOMETRIC_RGB;
    layout.Samples = 3;
    return layout;
}

// For changes that have no helper of their own. The change runs at once on the local copy, so a
// lambda passed here may capture by reference.
template <typename Change> TTiffLayout With(TTiffLayout layout, Change change) {
    change(layout);
    return layout;
}

TTiffLayout Compressed(TTiffLayout layout, uint16_t compression, uint16_t predictor) {
    layout.Compression = compression;
    layout.Predictor = predictor;
    return layout;
}

TTiffLayout Tiled(TTiffLayout layout) {
    layout.Tiled = true;
    return layout;
}

// Appends the extra samples to the colour samples already counted, so an RGB layout with two
// extras ends up with 5. Separate is set outright, replacing whatever the layout held before.
TTiffLayout WithExtra(TTiffLayout layout, std::vector<uint16_t> extra, bool separate) {
    // The size has to be read before the vector is moved from on the next line; afterwards it
    // could be 0.
    layout.Samples = uint16_t(layout.Samples + extra.size());
    layout.Extra = std::move(extra);
    layout.Separate = separate;
    return layout;
}

// Writes the Raw half of each value, while ExpectedPixel reads the Expected half of the same one.
std::vector<uint8_t> FixtureOf(const TDeepCase& c) {
    return TiffOfSamples(c.Layout, kWidth, kHeight,
                         [&](int x, int y, int s) { return ValueAt(c, x, y, s).Raw; });
}

} // namespace

// Every kind of sample the RGBA interface cannot take whole comes out exactly as the test's own reference
// scales it, in strips and tiles, packed and planar, with the codecs' predictors undone.
TEST(TiffLoader, DeepSignedAndFloatingPointSamplesScaleExactlyTo8Bits) {
    const auto lzw = COMPRESSION_LZW;
    const auto deflate = COMPRESSION_ADOBE_DEFLATE;
    const auto ieee = SAMPLEFORMAT_IEEEFP;
    const auto signedInt = SAMPLEFORMAT_INT;
    // Each row pairs a layout with values made for its depth and format. The palette row uses its
    // values as indices, up to 65535, so it reaches the last entry of a 65536-entry map.
    const std::vector<TDeepCase> cases = {
        {"16-bit grey", Grey(16), UnsignedValues(16)},
        {"16-bit grey, LZW with differences", Compressed(Grey(16), lzw, PREDICTOR_HORIZONTAL),
         UnsignedValues(16)},
        {"16-bit RGB, Deflate tiles with differences",
         Tiled(Compressed(Rgb(16), deflate, PREDICTOR_HORIZONTAL)), UnsignedValues(16)},
        {"16-bit signed grey, Deflate", Compressed(Grey(16, signedInt), deflate, PREDICTOR_HORIZONTAL),
         SignedValues(16)},
        {"8-bit signed grey", Grey(8, signedInt), SignedValues(8)},
        {"32-bit RGB, tiles", Tiled(Rgb(32)), UnsignedValues(32)},
        {"32-bit signed RGB, LZW", Compressed(Rgb(32, signedInt), lzw, PREDICTOR_NONE), SignedValues(32)},
        {"64-bit grey", Grey(64), kUnsigned64Values},
        {"10-bit grey", Grey(10), UnsignedValues(10)},
        {"12-bit RGB, LZW tiles", Tiled(Compressed(Rgb(12), lzw, PREDICTOR_NONE)), UnsignedValues(12)},
        {"14-bit grey, Deflate", Compressed(Grey(14), deflate, PREDICTOR_NONE), UnsignedValues(14)},
        {"24-bit grey", Grey(24), UnsignedValues(24)},
        {"float32 grey", Grey(32, ieee), FloatValues(32)},
        {"float32 RGB, Deflate tiles, floating-point predictor",
         Tiled(Compressed(Rgb(32, ieee), deflate, PREDICTOR_FLOATINGPOINT)), FloatValues(32)},
        {"float32 RGB, LZW with differences", Compressed(Rgb(32, ieee), lzw, PREDICTOR_HORIZONTAL),
         FloatValues(32)},
        {"float64 grey, LZW, floating-point predictor",
         Compressed(Grey(64, ieee), lzw, PREDICTOR_FLOATINGPOINT), FloatValues(64)},
        {"float16 grey, Deflate, floating-point predictor",
         Compressed(Grey(16, ieee), deflate, PREDICTOR_FLOATINGPOINT), kHalfValues},
        {"16-bit RGBA unassociated, planes apart", WithExtra(Rgb(16), {EXTRASAMPLE_UNASSALPHA}, true),
         UnsignedValues(16)},
        {"16-bit RGBA associated, planes apart in tiles",
         Tiled(WithExtra(Rgb(16), {EXTRASAMPLE_ASSOCALPHA}, true)), UnsignedValues(16)},
        {"float32 RGBA unassociated and one more sample",
         WithExtra(Rgb(32, ieee), {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, false), FloatValues(32)},
        {"8-bit RGBA unassociated and one more sample, planes apart",
         WithExtra(Rgb(8), {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, true), UnsignedValues(8)},
        {"16-bit grey with unassociated alpha (grey is never premultiplied)",
         WithExtra(Grey(16), {EXTRASAMPLE_UNASSALPHA}, false), UnsignedValues(16)},
        {"16-bit min-is-white",
         With(Grey(16), [](TTiffLayout& l) { l.Photometric = PHOTOMETRIC_MINISWHITE; }), UnsignedValues(16)},
        {"12-bit min-is-white",
         With(Grey(12), [](TTiffLayout& l) { l.Photometric = PHOTOMETRIC_MINISWHITE; }), UnsignedValues(12)},
        {"16-bit palette", With(Grey(16), [](TTiffLayout& l) { l.Photometric = PHOTOMETRIC_PALETTE; }),
         UnsignedValues(16)},
    };
    for (const TDeepCase& c : cases) {
        // Which codecs exist depends on how libtiff was built, so a case whose codec is absent is
        // left out and does not fail.
        if (!TIFFIsCODECConfigured(c.Layout.Compression)) continue;
        TBitmap32 picture;
        // Turns an exception into text, so a failed decode is reported with its message and the
        // name of the case. The assertion also stops the test before the size checks touch an
        // empty picture.
        ASSERT_EQ(ErrorText([&] { picture = Decode(FixtureOf(c)); }), "(no error)") << c.Name;
        ASSERT_EQ(picture.Width(), kWidth) << c.Name;
        ASSERT_EQ(picture.Height(), kHeight) << c.Name;
        // Counts mismatches but reports just the first three of a case; otherwise one wrong
        // conversion could print 777 failures, one for each pixel.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Channels(picture.Pixel(x, y)) != ExpectedPixel(c, x, y) && ++wrong <= 3)
                    ADD_FAILURE() << c.Name << " at " << x << ", " << y << ": got "
                                  << testing::PrintToString(Channels(picture.Pixel(x, y))) << ", expected "
                                  << testing::PrintToString(ExpectedPixel(c, x, y));
    }
}

// Where both ways can read a picture, reading sample by sample gives the same bytes as libtiff's RGBA
// interface: alpha kept or premultiplied alike, min-is-white, colour maps of 16 and 8 bits, shallow depths,
// the picture as stored whatever its orientation.
TEST(TiffLoader, SampleBySampleAgreesWithTheRgbaInterfaceOnShallowPictures) {
    const auto palette = [](uint16_t bits, bool eightBitMap) {
        return With(Grey(bits), [&](TTiffLayout& l) {
            l.Photometric = PHOTOMETRIC_PALETTE;
            l.EightBitColourMap = eightBitMap;
        });
    };
    const auto minIsWhite = [](uint16_t bits) {
        return With(Grey(bits), [](TTiffLayout& l) { l.Photometric = PHOTOMETRIC_MINISWHITE; });
    };
    // Holds only layouts that libtiff's RGBA interface converts without loss, which the loop
    // asserts for each. The last two rows set an orientation other than top-left to show that
    // neither way turns or flips the picture.
    const std::vector<std::pair<const char*, TTiffLayout>> layouts = {
        {"8-bit grey", Grey(8)},
        {"4-bit grey", Grey(4)},
        {"2-bit grey", Grey(2)},
        {"1-bit grey", Grey(1)},
        {"8-bit min-is-white", minIsWhite(8)},
        {"1-bit min-is-white", minIsWhite(1)},
        {"8-bit RGB", Rgb(8)},
        {"8-bit RGB, planes apart", With(Rgb(8), [](TTiffLayout& l) { l.Separate = true; })},
        {"RGBA associated", WithExtra(Rgb(8), {EXTRASAMPLE_ASSOCALPHA}, false)},
        {"RGBA unassociated", WithExtra(Rgb(8), {EXTRASAMPLE_UNASSALPHA}, false)},
        {"RGBA unassociated, planes apart in tiles",
         Tiled(WithExtra(Rgb(8), {EXTRASAMPLE_UNASSALPHA}, true))},
        {"RGB and an unspecified sample", WithExtra(Rgb(8), {EXTRASAMPLE_UNSPECIFIED}, false)},
        {"grey, associated alpha", WithExtra(Grey(8), {EXTRASAMPLE_ASSOCALPHA}, false)},
        {"grey, unassociated alpha", WithExtra(Grey(8), {EXTRASAMPLE_UNASSALPHA}, false)},
        {"grey and an unspecified sample", WithExtra(Grey(8), {EXTRASAMPLE_UNSPECIFIED}, false)},
        {"8-bit palette, 16-bit map", palette(8, false)},
        {"8-bit palette, 8-bit map", palette(8, true)},
        {"4-bit palette", palette(4, false)},
        {"8-bit RGB stored bottom to top",
         With(Rgb(8), [](TTiffLayout& l) { l.Orientation = ORIENTATION_BOTLEFT; })},
        {"8-bit grey stored turned",
         With(Grey(8), [](TTiffLayout& l) { l.Orientation = ORIENTATION_RIGHTBOT; })},
    };
    for (const auto& [name, layout] : layouts) {
        const std::vector<uint8_t> tiff = TiffOfSamples(layout, kWidth, kHeight, [&](int x, int y, int s) {
            // The modulo keeps a sample within its depth: at 4 bits, sample 0 of pixel (1, 1) is
            // (37 + 101 + 0 + 7) % 16 = 1.
            return uint64_t(x * 37 + y * 101 + s * 53 + x * y * 7) % (uint64_t(1) << layout.Bits);
        });
        // Two separate handles on the same bytes, so that neither read starts from the state the
        // other left in libtiff.
        TTiffMemoryFile viaRgba(tiff, name);
        TTiffMemoryFile bySample(tiff, name);
        // Guards the premise of the comparison: if the RGBA interface were not exact for this
        // layout, its output would be no yardstick.
        ASSERT_TRUE(TiffRgbaReadsExactly(viaRgba.Handle())) << name;
        const TBottomUpBitmap32 expected = ReadTiffThroughRgba(viaRgba, kWidth, kHeight);
        const TBottomUpBitmap32 got = ReadTiffSamples(bySample, kWidth, kHeight);
        // Has to come before std::mismatch, which is given no end for the expected pixels and
        // would run past them if they were fewer.
        ASSERT_EQ(got.Pixels().size(), expected.Pixels().size()) << name;
        const auto mismatch =
            std::mismatch(got.Pixels().begin(), got.Pixels().end(), expected.Pixels().begin());
        // The message dereferences the mismatch only when the check fails, and then neither
        // iterator is at its end.
        EXPECT_TRUE(mismatch.first == got.Pixels().end())
            << name << ": pixel " << (mismatch.first - got.Pixels().begin()) << " is " << std::hex
            << *mismatch.first << " instead of " << *mismatch.second;
    }
}

namespace {

// A 4 x 2 grey picture of one uncompressed strip, its pixels `strip`, with more entries after the usual ones.
std::vector<uint8_t> GreyStrip(uint16_t bits, const std::vector<uint8_t>& strip,
                               std::vector<TTiffEntry> more) {
    // Entries are tag, type, count and value, with type 3 for 16-bit and 4 for 32-bit values. The
    // strip offset (273) is given as 0 and filled in by TiffOfEntries: 8 bytes of header, 2 of
    // entry count, 9 entries of 12 bytes and 4 of next-directory offset put the strip at byte 122.
    std::vector<TTiffEntry> entries = {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 1, bits},
                                       {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, 0},
                                       {277, 3, 1, 1}, {278, 3, 1, 2}, {279, 4, 1, uint32_t(strip.size())}};
    // Appended without sorting, which is how a caller gets a tag out of ascending order.
    entries.insert(entries.end(), more.begin(), more.end());
    return TiffOfEntries(entries, strip);
}

} // namespace

// libtiff reports a tag it cannot use ("Null count for Tag 34022"), an unknown tag, or tags out of order, and
// goes on without them: the pixels are whole, in both ways of reading.
TEST(TiffLoader, ReportsAboutTagsLeaveThePixelsWhole) {
    const std::vector<uint8_t> eightBit = {0, 10, 20, 30, 40, 50, 60, 255};
    // The same pixels at 16 bits, each byte doubled: 0x0A0A is 10 * 257 and scales back to exactly
    // 10. Equal bytes also make the byte order irrelevant.
    const std::vector<uint8_t> sixteenBit = {0,    0,    0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E,
                                             0x28, 0x28, 0x32, 0x32, 0x3C, 0x3C, 0xFF, 0xFF};
    // A count of 0 means that the entry declares no value at all.
    const TTiffEntry nullCount = {34022, 4, 0, 0};
    const TTiffEntry unknown = {65000, 3, 1, 7};
    for (const auto& [name, tiff] : {
             std::pair{"8-bit, null count", GreyStrip(8, eightBit, {nullCount})},
             std::pair{"16-bit, null count", GreyStrip(16, sixteenBit, {nullCount})},
             std::pair{"8-bit, unknown tag and a tag out of order",
                       GreyStrip(8, eightBit, {unknown, {256, 3, 1, 4}})},
         }) {
        TBitmap32 picture;
        ASSERT_EQ(ErrorText([&] { picture = Decode(tiff); }), "(no error)") << name;
        // The strip runs row by row with four pixels to a row, so index 5 is pixel (1, 1).
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(RedComponent(picture.Pixel(i % 4, i / 4)), eightBit[size_t(i)])
                << name << " pixel " << i;
    }
}

namespace {

// The file the fuzzer found: 5 x 5657 pixels of 65535 samples each in an unknown compression, which made the
// RGBA interface allocate and clear a 1.8 GB strip before it failed.
std::vector<uint8_t> FuzzedTiff() {
    const QByteArray bytes = QByteArray::fromBase64(
        "SUkqAAgAAAAJAAABBAABAAAABQAAAAEBBAABAAAAGRYAAAIBAwABAAAACAAAAAMBAwABAAAABd7///"
        "8BAwABAAAAAQAAABEBBAABAAAA+"
        "gAAABUBAwABAAAA////"
        "ABIBBAABAAAAAwAAABcBBAABAAAAEAAAAAAAAAAOAChQeKDI8H19fX19fX19fX19fX0USUkqAAgAAAAJAAABBA"
        "ABAAAABQAAAAEBAFEEAABRAAADAAAAAgEDAAEAAAAAAAAAAAAAAAAAwQAAAQBAAAAAAAAAAAAAAAAAiYmJiYmJiYmJiYmJiYmJiY"
        "mJiYm"
        "JiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
        "AAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAImJAAAAAKDI8BQ8ZIy03Pr/PGSMtNz6/"
        "w==");
    // The iterators convert each char to uint8_t, so bytes from 0x80 up keep their bit pattern.
    return {bytes.begin(), bytes.end()};
}

// Works on its own copy, so one fixture can be patched in several ways and the original stays
// usable.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, uint16_t tag, uint32_t value) {
    SetTiffEntry(bytes, tag, value);
    return bytes;
}

// A 15000 x 15000 grey picture of the given depth whose one strip holds 16 bytes (the uncompressed and LZW
// ones are among the files cut short of every reader).
std::vector<uint8_t> Huge(uint16_t compression, uint16_t bits = 8) {
    // One strip declares all 15000 rows, 225000000 pixels. That stays below the limit of 250000000
    // quoted in the tile message, so it is the strip's 16 bytes that get the file refused and not
    // the picture's size.
    return TiffOfEntries({{256, 3, 1, 15000},
                          {257, 3, 1, 15000},
                          {258, 3, 1, bits},
                          {259, 3, 1, compression},
                          {262, 3, 1, 1},
                          {273, 4, 1, 0},
                          {277, 3, 1, 1},
                          {278, 3, 1, 15000},
                          {279, 4, 1, 16}},
                         std::vector<uint8_t>(16, 0x55));
}

// A 64 x 64 grey picture in tiles of the given size, the one tile 16 bytes.
std::vector<uint8_t> TiledGrey(uint32_t tileWidth, uint32_t tileHeight) {
    // One tile is enough only while the tile is at least 64 pixels each way, as in both uses
    // below.
    return TiffOfEntries({{256, 3, 1, 64},
                          {257, 3, 1, 64},
                          {258, 3, 1, 8},
                          {259, 3, 1, 1},
                          {262, 3, 1, 1},
                          {277, 3, 1, 1},
                          {322, 4, 1, tileWidth},
                          {323, 4, 1, tileHeight},
                          {324, 4, 1, 0},
                          {325, 4, 1, 16}},
                         std::vector<uint8_t>(16, 0x55));
}

} // namespace

// Files whose declarations cannot be true are refused from their directory alone, before any memory is taken
// for their pixels.
TEST(TiffLoader, HostileDeclarationsAreRefusedBeforeThePixelsAreAllocated) {
    const std::vector<uint8_t> eightPixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // The strip still holds plain bytes and not an LZW stream. That does not matter, since the
    // refusal must come from the directory before anything is decoded.
    const std::vector<uint8_t> lzw = Patched(GreyStrip(8, eightPixels, {}), 259, COMPRESSION_LZW);
    const std::string refused = "Cannot decode the TIFF picture: ";
    const std::string tooShort = refused + "the file is too short for its pixels: ";
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Tiff;
        std::string Error;
    };
    // The least sizes in the messages are the sample bytes divided by a ratio for each codec and
    // rounded up: 450000000 / 4096 gives 109864 for Deflate, 225000000 / 32768 gives 6867 for
    // Zstandard and / 65536 gives 3434 for LZMA. For fax, 1875 bytes are one bit for each of the
    // 15000 rows. Tiles of 65536 x 65536 come to 2^32 pixels, one more than 32 bits can hold.
    const std::vector<TCase> cases = {
        {"the fuzzed file", FuzzedTiff(), refused + "its compression scheme 56837 is not supported"},
        {"the fuzzed file, uncompressed", Patched(FuzzedTiff(), 259, COMPRESSION_NONE),
         refused + "it declares 65535 samples per pixel, more than the 64 this reader takes"},
        {"a strip past the end", Patched(GreyStrip(8, eightPixels, {}), 273, 4000),
         refused + "the file is cut short: strip 1 of 1 takes 8 bytes from byte 4000 of a 130-byte file"},
        {"an LZW strip running past the end", Patched(lzw, 279, 9),
         refused + "the file is cut short: strip 1 of 1 takes 9 bytes from byte 122 of a 130-byte file"},
        {"15000 x 15000 16-bit Deflate", Huge(COMPRESSION_ADOBE_DEFLATE, 16),
         tooShort + "strip 1 of 1 holds 16 bytes where its 450000000 bytes of samples need at least 109864"},
        {"15000 x 15000 Zstandard", Huge(COMPRESSION_ZSTD),
         tooShort + "strip 1 of 1 holds 16 bytes where its 225000000 bytes of samples need at least 6867"},
        {"15000 x 15000 LZMA", Huge(COMPRESSION_LZMA),
         tooShort + "strip 1 of 1 holds 16 bytes where its 225000000 bytes of samples need at least 3434"},
        {"15000 x 15000 fax", Huge(COMPRESSION_CCITTFAX4, 1),
         tooShort + "strip 1 of 1 holds 16 bytes where its 28125000 bytes of samples need at least 1875"},
        {"tiles of 65536 x 65536 pixels", TiledGrey(65536, 65536),
         refused + "its tiles of 65536 x 65536 pixels are larger than the limit of 250000000 pixels"},
        {"tiles of 4096 x 4096 pixels in 16 bytes", TiledGrey(4096, 4096),
         tooShort + "tile 1 of 1 holds 16 bytes where its 16777216 bytes of samples need at least 16777216"},
        {"strips of no rows", Patched(GreyStrip(8, eightPixels, {}), 278, 0),
         "Unable to open file 'test.tif': Bad value 0 for \"RowsPerStrip\" tag"},
    };
    // Compares the whole text, so the order of the checks is tested too: the fuzzed file must be
    // refused for its compression first, and for its samples per pixel only once the compression
    // is patched.
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorText([&] { Decode(c.Tiff); }), c.Error) << c.Name;
}

// Kinds this reader does not convert are refused in words that say which.
TEST(TiffLoader, KindsItCannotConvertAreRefusedByName) {
    const std::string refused = "Cannot decode the TIFF picture: ";
    // These files are well formed and carry all their data, so the kind of sample is the only
    // reason left to refuse them.
    const std::vector<std::tuple<const char*, TTiffLayout, std::string>> cases = {
        {"16-bit YCbCr", With(Rgb(16), [](TTiffLayout& l) { l.Photometric = PHOTOMETRIC_YCBCR; }),
         "YCbCr pictures of 16-bit samples are not supported: libtiff converts them only at 8 bits"},
        {"16-bit CMYK",
         With(Rgb(16),
              [](TTiffLayout& l) {
                  l.Photometric = PHOTOMETRIC_SEPARATED;
                  // The layout started as RGB with 3 samples; CMYK needs one for each of its four
                  // inks.
                  l.Samples = 4;
              }),
         "CMYK pictures of 16-bit samples are not supported: libtiff converts them only at 8 bits"},
        {"complex integers", Grey(32, SAMPLEFORMAT_COMPLEXINT),
         "samples of format 5 (complex numbers) are not supported"},
        {"48-bit integers", Grey(48), "48-bit samples are not supported"},
        {"8-bit floating point", Grey(8, SAMPLEFORMAT_IEEEFP),
         "8-bit floating-point samples are not supported"},
    };
    for (const auto& [name, layout, error] : cases) {
        // The content is of no interest here; x + y reaches 56 at most and fits each of the
        // depths.
        const std::vector<uint8_t> tiff =
            TiffOfSamples(layout, kWidth, kHeight, [](int x, int y, int) { return uint64_t(x + y); });
        EXPECT_EQ(ErrorText([&] { Decode(tiff); }), refused + error) << name;
    }
}

// Data that ends early fails the picture however libtiff reports it: a fax codec's warning "Premature EOF",
// an LZW error in deep samples.
TEST(TiffLoader, DataThatEndsEarlyFailsThePicture) {
    const auto pattern = [](int x, int y, int) { return uint64_t((x / 3 + y / 2) % 2); };
    // RowsPerStrip equal to the height puts the whole picture in strip 0, so the file has a single
    // byte count to patch.
    std::vector<uint8_t> fax = TiffOfSamples(With(Compressed(Grey(1), COMPRESSION_CCITTFAX4, PREDICTOR_NONE),
                                                  [](TTiffLayout& l) { l.RowsPerStrip = kHeight; }),
                                             kWidth, kHeight, pattern);
    // Shows that the file decodes while it is intact, so the failure below can only come from the
    // shortened strip.
    ASSERT_EQ(ErrorText([&] { Decode(fax); }), "(no error)");
    // 12 bytes are still more than the one bit per row that the directory check asks of fax data,
    // 3 bytes for 21 rows, so the decoder is reached and runs out of data itself.
    SetTiffEntry(fax, TIFFTAG_STRIPBYTECOUNTS, 12);
    EXPECT_EQ(ErrorText([&] { Decode(fax); }),
              "Cannot decode the TIFF picture: Premature EOF at line 2 of strip 0 (x 9)");

    std::vector<uint8_t> deep =
        TiffOfSamples(Compressed(With(Grey(16), [](TTiffLayout& l) { l.RowsPerStrip = kHeight; }),
                                 COMPRESSION_LZW, PREDICTOR_NONE),
                      kWidth, kHeight, [](int x, int y, int) { return uint64_t(x * 1000 + y * 77); });
    // The strip is cut to 40 bytes, and LZW loses its closing code. The values, up to 37540, need
    // 16 bits, so this goes through the sample reader.
    SetTiffEntry(deep, TIFFTAG_STRIPBYTECOUNTS, 40);
    EXPECT_EQ(ErrorText([&] { Decode(deep); }),
              "Cannot decode the TIFF picture: LZWDecode: Strip 0 not terminated with EOI code");
}

// The checks made before the pixels are allocated never refuse a sound file, however far its codec shrinks
// it, and the pixels arrive upright in every layout.
TEST(TiffLoader, ReadsWhatLibtiffWritesInEveryLayoutAndCodec) {
    const std::vector<std::pair<const char*, TTiffLayout>> kinds = {
        {"plain strips", Rgb(8)},
        {"plain tiles, planes apart", Tiled(With(Rgb(8), [](TTiffLayout& l) { l.Separate = true; }))},
        {"LZW strips", Compressed(Rgb(8), COMPRESSION_LZW, PREDICTOR_NONE)},
        {"LZW tiles", Tiled(Compressed(Rgb(8), COMPRESSION_LZW, PREDICTOR_HORIZONTAL))},
        {"Deflate strips, planes apart", With(Compressed(Rgb(8), COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE),
                                              [](TTiffLayout& l) { l.Separate = true; })},
        {"PackBits strips", Compressed(Rgb(8), COMPRESSION_PACKBITS, PREDICTOR_NONE)},
        {"JPEG strips", Compressed(Rgb(8), COMPRESSION_JPEG, PREDICTOR_NONE)},
        {"JPEG tiles", Tiled(Compressed(Rgb(8), COMPRESSION_JPEG, PREDICTOR_NONE))},
        {"ZSTD strips", Compressed(Rgb(8), COMPRESSION_ZSTD, PREDICTOR_NONE)},
        {"LZMA strips", Compressed(Rgb(8), COMPRESSION_LZMA, PREDICTOR_NONE)},
        {"ZSTD 16-bit strips", Compressed(Rgb(16), COMPRESSION_ZSTD, PREDICTOR_HORIZONTAL)},
        {"fax", Compressed(Grey(1), COMPRESSION_CCITTFAX4, PREDICTOR_NONE)},
    };
    for (const auto& [name, layout] : kinds) {
        if (!TIFFIsCODECConfigured(layout.Compression)) continue;
        const int most = (1 << layout.Bits) - 1;
        // JPEG is lossy, so its samples may be off by a few steps; the other codecs must return
        // exactly what was written.
        const int tolerance = layout.Compression == COMPRESSION_JPEG ? 12 : 0;
        // The small picture varies from pixel to pixel and shows misplaced rows, columns or
        // planes. The large uniform one shrinks to very few bytes and so comes closest to the
        // least strip size the loader demands.
        for (const auto& [width, height, uniform] : {std::tuple{37, 21, false}, std::tuple{640, 480, true}}) {
            const std::string what = std::string(name) + (uniform ? ", uniform" : "");
            // The value of a sample as a fraction of 255, so any depth shows the same picture.
            const auto eighth = [&](int x, int y, int s) {
                return uniform ? 90 : (x * 7 + y * 3 + s * 80) % 256;
            };
            const std::vector<uint8_t> tiff = TiffOfSamples(layout, width, height, [&](int x, int y, int s) {
                // Scales the 8-bit value to the depth, rounding down: 90 becomes 23130 at 16 bits,
                // stays 90 at 8 bits and becomes 0 at 1 bit.
                return uint64_t(eighth(x, y, s) * most / 255);
            });
            TBitmap32 picture;
            ASSERT_EQ(ErrorText([&] { picture = Decode(tiff); }), "(no error)") << what;
            ASSERT_EQ(picture.Width(), width) << what;
            ASSERT_EQ(picture.Height(), height) << what;
            // Two top corners and a point in the bottom row, enough to notice a flip or a mirror
            // image: in the small picture sample 0 is 0, 252 and 95 at these points, and a
            // vertical flip would put 60 at the first.
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{5, height - 1}}) {
                const TRgba pixel = Channels(picture.Pixel(x, y));
                for (int s = 0; s < 3; ++s) {
                    // A grey file has only sample 0, and all three channels of the decoded pixel
                    // must show it.
                    const int sample = layout.Samples == 1 ? 0 : s;
                    // Evaluated from left to right in integers, this repeats the rounding done
                    // when the sample was written and then scales back to 8 bits.
                    EXPECT_NEAR(pixel[size_t(s)], eighth(x, y, sample) * most / 255 * 255 / most, tolerance)
                        << what << " at " << x << ", " << y << " sample " << s;
                }
            }
        }
    }
}

// libjpeg only warns when a strip's data stops early and fills the rest with grey; that is a damaged picture.
TEST(TiffLoader, AJpegStripThatStopsEarlyFailsThoughLibjpegOnlyWarns) {
    // With 16 rows to a strip the 21 rows make two strips; only the first is damaged below.
    std::vector<uint8_t> file = TiffOfSamples(
        With(Compressed(Rgb(8), COMPRESSION_JPEG, PREDICTOR_NONE),
             [](TTiffLayout& l) { l.RowsPerStrip = 16; }),
        kWidth, kHeight, [](int x, int y, int s) { return uint64_t(x * 7 + y * 3 + s * 80) % 256; });
    // Declared outside the block because they must outlive the handle, which is closed before the
    // bytes are changed.
    uint64_t offset = 0, bytes = 0;
    {
        TTiffMemoryFile tiff(file, "jpeg.tif");
        offset = TIFFGetStrileOffset(tiff.Handle(), 0);
        bytes = TIFFGetStrileByteCount(tiff.Handle(), 0);
    }
    // A strip of more than 100 bytes leaves over 25 after the three-quarter point, so both bytes
    // of the mark fall inside the strip.
    ASSERT_GT(bytes, 100u);
    const size_t end = size_t(offset + bytes * 3 / 4); // well inside the coded data, past the headers
    file[end] = 0xFF;
    file[end + 1] = 0xD9; // an end-of-image mark, early
    // The text is libjpeg's own warning, which the loader has to raise as an error.
    EXPECT_EQ(ErrorText([&] { Decode(file); }),
              "Cannot decode the TIFF picture: Corrupt JPEG data: premature end of data segment");
}
