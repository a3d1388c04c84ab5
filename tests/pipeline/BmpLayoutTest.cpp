/*
 * Holds DecodeBmp to what Qt can read. One table lists variants that must decode to a 3 x 2
 * picture; the other lists variants that must be refused with an exact reason, and that Qt alone
 * must fail on too. Most inputs start from a small valid bitmap, which the helpers here change in
 * single header fields or give a longer header.
 */
#include "pipeline/formats/BmpLayout.h"

#include "ErrorText.h"
#include "PictureFixtures.h"
#include "pipeline/formats/BmpDecoder.h"
#include "pipeline/formats/QtImageDecoder.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Overwrites the lowest size bytes of value at the given offset, lowest first. It works on its own
// copy, so one plain bitmap can serve many cases; the field must lie inside the bytes.
std::vector<uint8_t> WithHeaderField(std::vector<uint8_t> bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    return bytes;
}

// The bitmap with its 40-byte info header grown to a later kind, the fields after the first 40 bytes zero.
std::vector<uint8_t> WithLongerHeader(std::vector<uint8_t> bytes, uint32_t headerSize) {
    // The file header's 14 bytes and the info header's 40 end at 54, so the new fields go in
    // there, before the pixels.
    bytes.insert(bytes.begin() + 54, headerSize - 40, 0);
    // The pixels moved, so the offset at byte 10 must follow: for a 64-byte header, 54 + 64 - 40 =
    // 78. Just the lowest byte of the old offset is read, so it has to be below 256.
    bytes = WithHeaderField(bytes, 10, bytes[10] + headerSize - 40, 4);
    return WithHeaderField(bytes, 14, headerSize, 4);
}

// The 12-byte header of the oldest bitmaps: 16-bit sides, no compression field.
std::vector<uint8_t> OldHeaderBmp(uint16_t width, uint16_t height) {
    // The pixels start at 26, which is 14 + 12. After the sides come one plane and 24 bits per
    // pixel; the file size is left at 0.
    std::vector<uint8_t> bytes{'B',
                               'M',
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               26,
                               0,
                               0,
                               0,
                               12,
                               0,
                               0,
                               0,
                               uint8_t(width),
                               uint8_t(width >> 8),
                               uint8_t(height),
                               uint8_t(height >> 8),
                               1,
                               0,
                               24,
                               0};
    // Rows are padded to 4 bytes: at width 3, 9 bytes become 12, and two rows add 24.
    bytes.resize(bytes.size() + size_t(height) * ((size_t(width) * 3 + 3) / 4 * 4), 0x40);
    return bytes;
}

} // namespace

// Every variant Qt reads passes the checks made before it, and comes out at its size.
TEST(BmpLayout, TheVariantsQtReadsAreDecoded) {
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Bytes;
    };
    // In the run-length rows {3, 1} is three pixels of colour 1, {0, 0} ends a row, {0, 1} ends
    // the bitmap and {0, 2, x, y} moves on. The 4-bit case has no end code after its last row, and
    // the moving one skips two rows without drawing a pixel. The top-down case declares height -2
    // and must still report 2.
    std::vector<TCase> cases = {
        {"1 bit", BmpBytes(3, 2, 1, 0, 2, std::vector<uint8_t>(8, 0xA0))},
        {"4 bits", BmpBytes(3, 2, 4, 0, 16, std::vector<uint8_t>(8, 0x12))},
        {"8 bits", BmpBytes(3, 2, 8, 0, 256, std::vector<uint8_t>(8, 7))},
        {"16 bits", BmpBytes(3, 2, 16, 0, 0, std::vector<uint8_t>(16, 0x55))},
        {"24 bits, top-down", BmpBytes(3, -2, 24, 0, 0, std::vector<uint8_t>(24, 0x99))},
        {"run-length, 8 bits", BmpBytes(3, 2, 8, 1, 2, {3, 1, 0, 0, 3, 0, 0, 1})},
        {"run-length, 4 bits, ending at its last row",
         BmpBytes(3, 2, 4, 2, 2, {3, 0x10, 0, 0, 3, 0x01, 0, 0})},
        {"run-length, 8 bits, moving past both rows", BmpBytes(3, 2, 8, 1, 2, {0, 2, 0, 2})},
        {"old 12-byte header", OldHeaderBmp(3, 2)},
    };
    const std::vector<uint8_t> plain = BmpBytes(3, 2, 24, 0, 0, std::vector<uint8_t>(24, 0x99));
    for (uint32_t headerSize : {64u, 108u, 124u})
        cases.push_back(
            {std::to_string(headerSize) + "-byte info header", WithLongerHeader(plain, headerSize)});
    for (const TCase& c : cases) {
        TBitmap32 picture;
        // Fatal, because without a decoded picture the sizes below would say nothing.
        ASSERT_EQ(ErrorText([&] { picture = DecodeBmp(c.Bytes); }), "(no error)") << c.Name;
        EXPECT_EQ(picture.Width(), 3) << c.Name;
        EXPECT_EQ(picture.Height(), 2) << c.Name;
    }
}

// What Qt would refuse with a bare "Unable to read image data" is refused first, saying what is not read.
TEST(BmpLayout, VariantsQtDoesNotReadAreNamed) {
    const std::vector<uint8_t> plain = BmpBytes(2, 2, 24, 0, 0, std::vector<uint8_t>(16, 0x33));
    struct TCase {
        std::vector<uint8_t> Bytes;
        std::string Reason;
    };
    // Apart from its one odd field each bitmap is meant to be in order, so the reason can come
    // from that field alone. Byte 14 holds the info header's size and byte 26 the number of
    // planes; the two letters written at 0 turn "BM" into "BA". Headers of 52 and 56 bytes are
    // refused although 64, 108 and 124 are read above.
    const std::vector<TCase> cases = {
        {BmpBytes(2, 2, 2, 0, 4, std::vector<uint8_t>(8, 0)), "2 bits per pixel are not supported"},
        {BmpBytes(2, 2, 24, 4, 0, std::vector<uint8_t>(16, 0)),
         "compression 4 at 24 bits per pixel is not supported"},
        {BmpBytes(2, 2, 24, 1, 0, {0, 1}), "compression 1 at 24 bits per pixel is not supported"},
        {BmpBytes(2, 2, 8, 2, 256, {0, 1}), "compression 2 at 8 bits per pixel is not supported"},
        {BmpBytes(2, 2, 32, 6, 0, std::vector<uint8_t>(16, 0)),
         "compression 6 at 32 bits per pixel is not supported"},
        {WithHeaderField(plain, 14, 20, 4), "an info header of 20 bytes is not supported"},
        {WithLongerHeader(plain, 52), "an info header of 52 bytes is not supported"},
        {WithLongerHeader(plain, 56), "an info header of 56 bytes is not supported"},
        {WithHeaderField(plain, 26, 2, 2), "2 planes are not supported (1 is)"},
        {WithHeaderField(plain, 0, 'B' | 'A' << 8, 2), "the file does not start with \"BM\""},
        {BmpBytes(0, 2, 24, 0, 0, {}), "it declares 0 x 2 pixels"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ErrorText([&] { DecodeBmp(c.Bytes); }), "Cannot decode the BMP picture: " + c.Reason);
        // Goes to Qt directly, past the checks, to show that the refusal takes away nothing that
        // Qt could have read.
        EXPECT_NE(ErrorText([&] { DecodeWithQt(c.Bytes, "bmp"); }), "(no error)")
            << c.Reason << ": Qt reads this kind now, so it need not be refused";
    }
}
