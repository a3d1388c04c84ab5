/*
 * Checks EncodeJpeg in two ways: by reading the structure of its stream, and by holding its output
 * against the command line tools cjpeg and djpeg. The structural tests cut the stream into marker
 * segments with ParseSegments, then compare tables and header fields with values computed here.
 * The tool tests pass files through a temporary folder and are skipped where the tool is not
 * installed. The remaining tests cover dropped alpha, refused sizes and the range of the quality
 * argument.
 */
#include "pipeline/output/JpegEncoder.h"

#include "pipeline/core/LumoraError.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

using namespace lumora;
using namespace lumora::test;

namespace {

// One marker segment. Payload leaves out the marker and the two length bytes, so Payload[0] is the
// first byte of real content; SOI and EOI carry no length and get an empty payload.
struct TSegment {
    uint8_t Marker;
    std::vector<uint8_t> Payload;
};

// Splits a stream into its marker segments up to SOS, then expects EOI at the very end.
std::vector<TSegment> ParseSegments(const std::vector<uint8_t>& jpeg) {
    std::vector<TSegment> segments;
    EXPECT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    segments.push_back({0xD8, {}});
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. A length of 16
        // therefore means 14 payload bytes, from at + 4 up to at + 18, which is also where the
        // next marker starts.
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        segments.push_back({marker, {jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length)}});
        at += 2 + length;
        // Entropy-coded data follows the SOS header without a length of its own, so walking by
        // lengths has to end here.
        if (marker == 0xDA) break;
    }
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9);
    segments.push_back({0xD9, {}});
    return segments;
}

// The example tables of the JPEG standard in natural order, and the zigzag order DQT stores them in.
constexpr std::array<int, 64> kLuminance = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Entry i is the natural, row by row index of the value stored at position i: position 2 holds
// entry 8, the first of the second row.
constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quality 95 scales the example tables by 10 %, rounded, at least 1.
std::vector<uint8_t> ExpectedDqtPayload(int id, const std::array<int, 64>& table) {
    // The leading byte holds the precision in its high half and the table number in its low half;
    // a plain 0 or 1 thus also says that the entries are 8 bits wide.
    std::vector<uint8_t> payload{uint8_t(id)};
    // Adding 50 before the integer division rounds to nearest: 16 gives 210 / 100 = 2, and 99
    // gives 1040 / 100 = 10.
    for (int i = 0; i < 64; ++i)
        payload.push_back(uint8_t(std::max(1, (table[size_t(kZigzag[size_t(i)])] * 10 + 50) / 100)));
    return payload;
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}

// Binary PPM has three bytes per pixel, red first, and no alpha, so cjpeg gets just the colours.
std::vector<uint8_t> PpmBytes(const TBitmap32& picture) {
    const std::string header =
        "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    for (int i = 0; i < picture.Width() * picture.Height(); ++i) {
        out.push_back(RedComponent(picture.Bits()[i]));
        out.push_back(GreenComponent(picture.Bits()[i]));
        out.push_back(BlueComponent(picture.Bits()[i]));
    }
    return out;
}

} // namespace

TEST(JpegEncoder, WritesABaselineJfifStreamWithTheContractedSettings) {
    const auto jpeg = EncodeJpeg(GradientPicture(40, 30));
    const auto segments = ParseSegments(jpeg);

    // Runs of one marker collapse to a single entry, so the check fixes the order of the segment
    // kinds but not how many DQT or DHT segments there are; the table checks below cover that.
    std::vector<uint8_t> order;
    for (const TSegment& s : segments)
        if (order.empty() || order.back() != s.Marker) order.push_back(s.Marker);
    EXPECT_EQ(order, (std::vector<uint8_t>{0xD8, 0xE0, 0xDB, 0xC0, 0xC4, 0xDA, 0xD9}));

    EXPECT_EQ(segments[1].Payload, (std::vector<uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}))
        << "JFIF 1.01, density unit 0, 1 x 1, no thumbnail";

    std::map<uint8_t, std::vector<uint8_t>> tables;
    std::vector<size_t> huffmanValues;
    for (const TSegment& s : segments) {
        if (s.Marker == 0xDB) tables[s.Payload[0]] = s.Payload;
        if (s.Marker == 0xC4) {
            // Byte 0 of a DHT payload is the table's class and number, and the next 16 bytes count
            // the codes of each length, so their sum is the number of symbols. This expects one
            // table per segment: 12 symbols for a DC table, 162 for an AC table.
            size_t count = 0;
            for (int i = 1; i <= 16; ++i)
                count += s.Payload[size_t(i)];
            huffmanValues.push_back(count);
        }
        if (s.Marker == 0xC0) {
            // SOF0 stores the height before the width, then three bytes per component: its id, its
            // sampling factors and its quantization table.
            EXPECT_EQ(s.Payload,
                      (std::vector<uint8_t>{8, 0, 30, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}))
                << "8 bits, 30 x 40, Y 2x2 with table 0, Cb and Cr 1x1 with table 1";
        }
        if (s.Marker == 0xDA) {
            EXPECT_EQ(s.Payload[0], 3) << "one interleaved scan";
        }
        EXPECT_NE(s.Marker, 0xDD) << "no restart interval";
        EXPECT_NE(s.Marker, 0xFE) << "no comment";
        EXPECT_NE(s.Marker, 0xEE) << "no Adobe segment";
    }
    EXPECT_EQ(tables[0], ExpectedDqtPayload(0, kLuminance));
    EXPECT_EQ(tables[1], ExpectedDqtPayload(1, kChrominance));
    EXPECT_EQ(huffmanValues, (std::vector<size_t>{12, 162, 12, 162})) << "the standard Huffman tables";
}

TEST(JpegEncoder, MatchesCjpegWithTheSameSettingsByteForByte) {
    if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    TTempFolder folder;
    // Neither side is a multiple of the 16 pixel block that 2x2 sampling works in, so the padding
    // at the right and bottom edges has to match as well.
    const TBitmap32 picture = GradientPicture(123, 77);
    const std::string ppm = folder.Write("in.ppm", PpmBytes(picture));
    const std::string reference = folder / "reference.jpg";
    const std::string command = "cjpeg -quality 95 -baseline -dct float -sample 2x2,1x1,1x1 -outfile '" +
                                reference + "' '" + ppm + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(EncodeJpeg(picture), ReadAll(reference));
}

TEST(JpegEncoder, OutputDecodesWithDjpeg) {
    if (!HaveTool("djpeg")) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    TTempFolder folder;
    const std::string jpeg = folder.Write("out.jpg", EncodeJpeg(GradientPicture(17, 9)));
    const std::string ppm = folder / "out.ppm";
    ASSERT_EQ(std::system(("djpeg -outfile '" + ppm + "' '" + jpeg + "'").c_str()), 0);
    const auto decoded = ReadAll(ppm);
    // The PPM header for 17 x 9 is exactly 12 bytes: 3 for the format, 5 for the size and 4 for
    // the maximum. Only the header is compared, not the decoded pixels.
    const std::string header(decoded.begin(), decoded.begin() + 12);
    EXPECT_EQ(header, "P6\n17 9\n255\n");
}

TEST(JpegEncoder, AlphaIsDroppedNotBlended) {
    TBitmap32 opaque = GradientPicture(16, 16);
    TBitmap32 transparent(opaque);
    // Clears the top byte of all 16 x 16 pixels and keeps the colour bits, so blending by alpha
    // would change the encoded bytes.
    for (int i = 0; i < 256; ++i)
        transparent.Bits()[i] &= 0x00FFFFFFu;
    EXPECT_EQ(EncodeJpeg(opaque), EncodeJpeg(transparent));
}

TEST(JpegEncoder, RefusesPicturesJpegCannotHold) {
    TBitmap32 empty;
    EXPECT_THROW(EncodeJpeg(empty), ELumoraError);
    TBitmap32 tooWide;
    // One past libjpeg's own limit of 65500 per side, which is lower than the 65535 the format's
    // 16 bit fields could hold.
    tooWide.SetSize(65501, 1);
    EXPECT_THROW(EncodeJpeg(tooWide), ELumoraError);
}

// The quality scales the standard tables as libjpeg scales them: the luminance table's first entry is 16 at
// quality 50, and baseline tables stop at 255 and at 1.
TEST(JpegEncoder, QualityScalesTheStandardTables) {
    const TBitmap32 picture = GradientPicture(16, 16);
    // The scale is 5000 / quality below 50 and 200 - 2 * quality from there on, in percent. For
    // the entry 16, quality 85 gives 30 %, (480 + 50) / 100 = 5; quality 1 gives 800, cut to 255;
    // quality 100 gives 0, raised to 1.
    const std::map<int, uint8_t> firstLuminanceEntry = {{1, 255}, {50, 16}, {85, 5}, {95, 2}, {100, 1}};
    for (const auto& [quality, expected] : firstLuminanceEntry) {
        const std::vector<TSegment> segments = ParseSegments(EncodeJpeg(picture, quality));
        const auto table = std::find_if(segments.begin(), segments.end(), [](const TSegment& segment) {
            return segment.Marker == 0xDB && !segment.Payload.empty() && segment.Payload[0] == 0;
        });
        ASSERT_NE(table, segments.end()) << quality;
        // Index 1 skips the table number; zigzag order starts at the same entry as natural order,
        // so no mapping is needed.
        EXPECT_EQ(table->Payload.at(1), expected) << quality;
    }
    EXPECT_EQ(EncodeJpeg(picture), EncodeJpeg(picture, 95)); // the design's quality when none is given
    for (const int outside : {0, 101, -5})
        EXPECT_THROW(EncodeJpeg(picture, outside), ELumoraError) << outside;
}
