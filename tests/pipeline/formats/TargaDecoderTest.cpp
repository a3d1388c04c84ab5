/*
 * Builds Targa files in memory from one 4 x 3 picture, decodes them and compares every pixel with
 * the colour that the image type and depth can still express. TargaBytes writes the file, Expected
 * predicts true-colour, grey and default-map results, and ExpectedFromMap predicts those of other
 * map depths. Where the fixture has no option for a header field, the tests patch its byte
 * directly, so they depend on the 18-byte header and on what follows it. Damaged files are checked
 * through the message ErrorOf returns, and sample files and extensions through the general
 * readers.
 */
#include "pipeline/formats/TargaDecoder.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Distinct colours with alpha, and a run of equal pixels that crosses from the first row into the second.
TBitmap32 TargaPicture() {
    TBitmap32 picture;
    picture.SetSize(4, 3);
    // The 12 pixels have 10 distinct colours, as one appears three times. The failure tests count
    // on this when they step over a map of 10 entries to reach the first pixel.
    const TColor32 colours[] = {
        Color32(255, 0, 0, 10),   Color32(0, 255, 0, 20),   Color32(0, 0, 255, 30),
        Color32(9, 9, 9, 40),     Color32(9, 9, 9, 40),     Color32(9, 9, 9, 40),
        Color32(200, 100, 50, 0), Color32(1, 2, 3, 255),    Color32(255, 255, 255, 128),
        Color32(0, 0, 0, 255),    Color32(80, 160, 240, 7), Color32(33, 66, 99, 200)};
    for (int i = 0; i < 12; ++i)
        picture.SetPixel(i % 4, i / 4, colours[i]);
    return picture;
}

// Reduces a channel to 5 bits and widens it again by copying its top three bits into the low ones,
// so that 0 stays 0 and 255 stays 255. For 200 the five bits are 25, which gives 25 x 8 = 200,
// plus 25 >> 2 = 6, so 206.
constexpr uint8_t Expand5(uint8_t c) {
    return uint8_t(((c >> 3) << 3) | ((c >> 3) >> 2));
}

TColor32 Opaque555(TColor32 c) {
    return Color32(Expand5(RedComponent(c)), Expand5(GreenComponent(c)), Expand5(BlueComponent(c)));
}

// Colour-mapped pixels come out opaque whatever the depth of the map.
TColor32 ExpectedFromMap(TColor32 c, int entryBits) {
    // An 8-bit entry is a grey taken from green. Depths 15 and 16 both keep five bits per channel,
    // and a 32-bit entry loses its alpha.
    if (entryBits == 8) return Color32(GreenComponent(c), GreenComponent(c), GreenComponent(c));
    return entryBits <= 16 ? Opaque555(c) : c | 0xFF000000u;
}

TColor32 Expected(TColor32 c, int imageType, int bits) {
    // Run-length types are the plain ones plus 8, so masking with 7 maps 9, 10 and 11 to 1, 2 and
    // 3; packing must not change a colour.
    switch (imageType & 7) {
    case 3: // 16 bits: grey and alpha
        return Color32(GreenComponent(c), GreenComponent(c), GreenComponent(c),
                       bits == 16 ? AlphaComponent(c) : 255);
    case 1:
        return ExpectedFromMap(c, 24);
    default:
        break;
    }
    // Only true colour gets this far. Grey has to be dealt with above, because its 16 bits mean
    // grey and alpha, not five bits per channel.
    if (bits == 16) return Opaque555(c);
    return bits == 32 ? c : c | 0xFF000000u;
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ErrorText([&] { DecodeTarga(bytes); });
}

} // namespace

TEST(TargaDecoder, ReadsEveryImageTypeDepthAndRowOrder) {
    const TBitmap32 picture = TargaPicture();
    struct TCase {
        int ImageType, Bits;
        bool TopToBottom;
    };
    // Expected ignores the row order, so each picture must come out upright. The order also
    // changes the runs: from the top, the equal pixels are three in succession across a row end;
    // from the bottom, row 1 comes before row 0 and only two of them stay together.
    for (const TCase& c : {TCase{1, 8, true}, TCase{1, 8, false}, TCase{2, 16, false}, TCase{2, 24, true},
                           TCase{2, 24, false}, TCase{2, 32, true}, TCase{3, 8, false}, TCase{9, 8, true},
                           TCase{10, 16, true}, TCase{10, 24, false}, TCase{10, 32, false},
                           TCase{11, 8, true}, TCase{3, 16, false}, TCase{11, 16, true}}) {
        const TBitmap32 decoded = DecodeTarga(TargaBytes(picture, c.ImageType, c.Bits, c.TopToBottom));
        ASSERT_EQ(decoded.Width(), 4);
        ASSERT_EQ(decoded.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(decoded.Pixel(x, y), Expected(picture.Pixel(x, y), c.ImageType, c.Bits))
                    << "type " << c.ImageType << ", " << c.Bits << " bits, at " << x << "," << y;
    }
}

// Colour-mapped files as the public suites hold them: every map depth (a grey map of 8-bit entries behind
// 16-bit indices among them), a map that starts past index 0, maps longer than 256 entries behind 16-bit
// indices, an image ID before the map, runs across rows, both row orders and an extension area with its
// footer after the pixels.
TEST(TargaDecoder, ReadsEveryColourMapLayout) {
    const TBitmap32 picture = TargaPicture();
    struct TCase {
        int ImageType, Bits;
        bool TopToBottom;
        TTargaLayout Layout;
    };
    // Bits is the width of an index here, and the entry depth sits in the layout. Some cases lie
    // close to a limit: a first index of 246 puts the 10 colours at 246 to 255, the last that fit
    // in one byte, and 65000 with 500 unused entries ends at 65509, still within 16 bits. With 300
    // unused entries the indices in use no longer fit in a byte.
    const TCase cases[] = {
        {1, 8, false, {.MapEntryBits = 15}},
        {1, 8, true, {.MapEntryBits = 16}},
        {9, 8, false, {.MapEntryBits = 32}},
        {1, 16, true, {.MapEntryBits = 8}},
        {9, 8, false, {.MapEntryBits = 8, .MapFirstIndex = 5}},
        {1, 8, true, {.MapFirstIndex = 100}},
        {9, 8, false, {.MapFirstIndex = 246}},
        {1, 16, true, {.UnusedMapEntries = 300}},
        {9, 16, false, {.MapEntryBits = 16, .MapFirstIndex = 1000, .UnusedMapEntries = 300}},
        {1, 16, false, {.MapEntryBits = 32, .MapFirstIndex = 65000, .UnusedMapEntries = 500}},
        {1, 8, false, {.IdLength = 255}},
        {9, 8, true, {.IdLength = 26, .Footer = true}},
        {1, 8, false, {.Footer = true}},
        {9,
         16,
         true,
         {.MapEntryBits = 15, .MapFirstIndex = 3, .UnusedMapEntries = 260, .IdLength = 1, .Footer = true}},
    };
    for (const TCase& c : cases) {
        const TBitmap32 decoded =
            DecodeTarga(TargaBytes(picture, c.ImageType, c.Bits, c.TopToBottom, c.Layout));
        ASSERT_EQ(decoded.Width(), 4);
        ASSERT_EQ(decoded.Height(), 3);
        // Read from the layout, not from the case's Bits, so cases that leave the entry depth out
        // are checked against the fixture's default.
        const int entryBits = c.Layout.MapEntryBits;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(decoded.Pixel(x, y), ExpectedFromMap(picture.Pixel(x, y), entryBits))
                    << "type " << c.ImageType << ", " << c.Bits << "-bit indices, " << entryBits
                    << "-bit map from " << c.Layout.MapFirstIndex << " with " << c.Layout.UnusedMapEntries
                    << " unused entries, at " << x << "," << y;
    }
}

// Image types 2, 3, 10 and 11 may carry a colour map they never use, with entries of any size.
TEST(TargaDecoder, StepsOverAMapThePictureDoesNotUse) {
    const TBitmap32 picture = TargaPicture();
    for (auto [imageType, bits, entryBits] : {std::tuple{3, 16, 8}, {10, 24, 32}, {2, 16, 15}, {11, 8, 12}}) {
        std::vector<uint8_t> bytes = TargaBytes(picture, imageType, bits, true);
        const int entries = 5;
        // Header byte 1 announces a map, byte 5 is the low byte of its entry count and byte 7 its
        // entry depth. The image type stays as it was, so the pixels must not be looked up in the
        // map.
        bytes[1] = 1;
        bytes[5] = entries;
        bytes[7] = uint8_t(entryBits);
        // Entry sizes round up to whole bytes: 12 bits take (12 + 7) / 8 = 2 bytes, so five
        // entries take 10. If the decoder stepped over too few, 0xAB bytes would show up as
        // pixels.
        const std::vector<uint8_t> unusedMap(size_t(entries * ((entryBits + 7) / 8)), 0xAB);
        // The map belongs directly behind the 18-byte header, as these files have no image ID.
        bytes.insert(bytes.begin() + 18, unusedMap.begin(), unusedMap.end());
        const TBitmap32 decoded = DecodeTarga(bytes);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(decoded.Pixel(x, y), Expected(picture.Pixel(x, y), imageType, bits))
                    << "type " << imageType << " with a map of " << entryBits << "-bit entries, at " << x
                    << "," << y;
    }
}

TEST(TargaDecoder, RightToLeftPicturesAreMirrored) {
    const TBitmap32 picture = TargaPicture();
    std::vector<uint8_t> bytes = TargaBytes(picture, 2, 24, true);
    // This bit of the descriptor byte reverses the order within a row. It is added with OR so that
    // the top-to-bottom flag in the same byte survives; the first stored pixel then lands at x =
    // 3.
    bytes[17] |= 0x10;
    const TBitmap32 decoded = DecodeTarga(bytes);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(decoded.Pixel(3 - x, y), picture.Pixel(x, y) | 0xFF000000u);
}

TEST(TargaDecoder, EveryTargaExtensionReachesTheReader) {
    // A 32-bit file keeps alpha, so the comparison below covers the first pixel's alpha of 10 as
    // well as its red.
    const std::vector<uint8_t> bytes = TargaBytes(TargaPicture(), 2, 32, true);
    for (const char* extension : {"tga", "vst", "icb", "vda", "win", "TGA"})
        EXPECT_EQ(DecodePicture(bytes, extension, {}).Pixel(0, 0), TargaPicture().Pixel(0, 0)) << extension;
}

TEST(TargaDecoder, ReadsRealFiles) {
    const std::string dir = LUMORA_SAMPLES_DIR;
    const TBitmap32 palette = ReadPicture(dir + "/tga_common_200x32_p_tl_raw.tga", {});
    const TBitmap32 runLength = ReadPicture(dir + "/tga_common_200x32_rgba_bl_rle.tga", {});
    ASSERT_EQ(palette.Width(), 200);
    ASSERT_EQ(palette.Height(), 32);
    ASSERT_EQ(runLength.Width(), 200);
    ASSERT_EQ(runLength.Height(), 32);
    // The same picture stored from the top and from the bottom: upright both times, dark green at top left.
    for (const TBitmap32* decoded : {&palette, &runLength}) {
        // Loose bounds are enough to tell dark green from another corner's colour or from swapped
        // channels.
        const TColor32 corner = decoded->Pixel(0, 0);
        EXPECT_LT(RedComponent(corner), 16);
        EXPECT_GT(GreenComponent(corner), 32);
        EXPECT_LT(BlueComponent(corner), 16);
    }
    EXPECT_EQ(AlphaComponent(palette.Pixel(100, 16)), 255);
    EXPECT_LT(AlphaComponent(runLength.Pixel(100, 16)), 255); // the 32-bit file keeps its alpha
}

TEST(TargaDecoder, BadFilesFailWithAClearMessage) {
    const TBitmap32 picture = TargaPicture();
    const std::vector<uint8_t> raw = TargaBytes(picture, 2, 24, true);
    const std::vector<uint8_t> runLength = TargaBytes(picture, 10, 24, true);

    std::vector<uint8_t> runPastEnd = runLength;
    runPastEnd[18] = 0xFF; // the first packet repeats 128 pixels of a 12-pixel picture
    std::vector<uint8_t> shortPalette = TargaBytes(picture, 1, 8, true);
    shortPalette[18 + 10 * 3] = 200; // the map holds the picture's 10 colours
    std::vector<uint8_t> belowMap = TargaBytes(picture, 1, 16, true, {.MapFirstIndex = 300});
    belowMap[18 + 10 * 3] = 32; // the first pixel's colour 300 becomes 288, below the map's first entry
    std::vector<uint8_t> pastLongMap = TargaBytes(picture, 9, 16, false, {.UnusedMapEntries = 400});
    pastLongMap[18 + 410 * 3 + 2] = 0x7F; // the first packet's colour 406 (0x196) becomes 0x7F96
    std::vector<uint8_t> noPalette = raw;
    // The header now asks for 8-bit indices, while byte 1 still says that there is no map.
    noPalette[2] = 1;
    noPalette[16] = 8;
    std::vector<uint8_t> unknownType = raw;
    unknownType[2] = 5;
    std::vector<uint8_t> huge = raw;
    // Bytes 12 to 15 hold width and height, low byte first; both become 65535.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    std::vector<uint8_t> sizeLies = raw;
    sizeLies[13] = 0x10; // 4100 pixels wide, 12 pixels of data
    // A grey map behind 16-bit indices, its pixels missing: the header and map are whole, the picture not.
    std::vector<uint8_t> greyMapNoPixels = TargaBytes(picture, 1, 16, true, {.MapEntryBits = 8});
    // Ten one-byte entries follow the header, so the file ends exactly where its first index
    // should be.
    greyMapNoPixels.resize(18 + 10);
    std::vector<uint8_t> oddMapEntries = TargaBytes(picture, 1, 8, true);
    // The same depth is accepted when the map is merely stepped over; here the pixels need its
    // colours, so it must be refused.
    oddMapEntries[7] = 12;

    const std::string prefix = "Cannot decode the Targa picture: ";
    EXPECT_EQ(ErrorOf({}),
              prefix + "the file is cut short (it ends at byte 0; 1 bytes were expected at byte 0)");
    EXPECT_EQ(ErrorOf({raw.begin(), raw.end() - 1}), prefix + "the file is too short for its 4 x 3 pixels");
    // Plain pixels are reported as too few for the whole picture, but a broken packet as a file
    // cut short. Two missing bytes leave the last 3-byte colour incomplete.
    EXPECT_NE(ErrorOf({runLength.begin(), runLength.end() - 2}).find("cut short"), std::string::npos);
    EXPECT_EQ(ErrorOf(runPastEnd), prefix + "run-length data runs past the end of the picture");
    EXPECT_EQ(ErrorOf(shortPalette),
              prefix + "a pixel uses colour 200, outside the colour map's 10 entries from 0");
    EXPECT_EQ(ErrorOf(belowMap),
              prefix + "a pixel uses colour 288, outside the colour map's 10 entries from 300");
    // The 400 unused entries count as part of the map, hence 410; 0x7F96 is 32662.
    EXPECT_EQ(ErrorOf(pastLongMap),
              prefix + "a pixel uses colour 32662, outside the colour map's 410 entries from 0");
    EXPECT_EQ(ErrorOf(noPalette), prefix + "a colour-mapped picture has no colour map");
    EXPECT_EQ(ErrorOf(unknownType), prefix + "image type 5 is not a picture this reader knows");
    // Only the name of the limit is looked for, so the rest of the message can change without
    // breaking this test.
    EXPECT_NE(ErrorOf(huge).find("MaxPicturePixels"), std::string::npos);
    EXPECT_EQ(ErrorOf(sizeLies), prefix + "the file is too short for its 4100 x 3 pixels");
    EXPECT_EQ(ErrorOf(greyMapNoPixels), prefix + "the file is too short for its 4 x 3 pixels");
    EXPECT_EQ(ErrorOf(oddMapEntries), prefix + "colour map entries of 12 bits are not known");
}
