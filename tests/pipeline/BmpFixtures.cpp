/*
 * Builds bitmaps byte by byte from the fields of a TBmpFixture, without checking that they agree,
 * so that a test can also declare wrong ones. InfoHeader writes the header, DibBytes adds masks,
 * palette and pixels, and BmpFile puts the file header before that. PackedRows prepares pixel
 * bytes for the fixture.
 */
#include "BmpFixtures.h"

#include <algorithm>

namespace lumora::test {

namespace {

// Lowest byte first: 2835 in 4 bytes becomes 0x13, 0x0B, 0, 0.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> InfoHeader(const TBmpFixture& fixture) {
    std::vector<uint8_t> out;
    // A negative height wraps to its two's complement: -2 is written as 0xFFFFFFFE.
    const uint32_t height = fixture.HeightField != 0 ? fixture.HeightField : uint32_t(fixture.Height);
    PutLe(out, fixture.HeaderSize, 4);
    if (fixture.HeaderSize == 12) {
        PutLe(out, uint32_t(fixture.Width), 2);
        PutLe(out, height, 2);
        PutLe(out, 1, 2);
        PutLe(out, fixture.BitCount, 2);
        return out;
    }
    PutLe(out, uint32_t(fixture.Width), 4);
    PutLe(out, height, 4);
    PutLe(out, 1, 2);
    PutLe(out, fixture.BitCount, 2);
    PutLe(out, fixture.Compression, 4);
    PutLe(out, uint32_t(fixture.Pixels.size()), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, fixture.ColoursUsed, 4);
    PutLe(out, 0, 4); // important colours
    if (fixture.HeaderSize >= 52)
        for (uint32_t mask : fixture.Masks)
            PutLe(out, mask, 4);
    // Brings the header to its declared size either way: 16 cuts the 40 bytes written above, 124
    // fills up with zeros.
    out.resize(fixture.HeaderSize, 0);
    return out;
}

} // namespace

std::vector<uint8_t> DibBytes(const TBmpFixture& fixture) {
    std::vector<uint8_t> out = InfoHeader(fixture);
    if (fixture.HeaderSize < 52)
        for (uint32_t mask : fixture.Masks)
            PutLe(out, mask, 4);
    const bool threeBytes = fixture.ThreeBytePalette || fixture.HeaderSize == 12;
    for (TColor32 colour : fixture.Palette) {
        out.insert(out.end(), {BlueComponent(colour), GreenComponent(colour), RedComponent(colour)});
        if (!threeBytes) out.push_back(0);
    }
    out.insert(out.end(), fixture.Pixels.begin(), fixture.Pixels.end());
    return out;
}

std::vector<uint8_t> BmpFile(const TBmpFixture& fixture) {
    const std::vector<uint8_t> dib = DibBytes(fixture);
    // Whatever precedes the pixels is counted, palette and masks included; with a 40-byte header
    // and neither of them this is 54.
    const uint32_t pixelsAt = uint32_t(14 + dib.size() - fixture.Pixels.size());
    std::vector<uint8_t> out{'B', 'M'};
    PutLe(out, uint32_t(14 + dib.size()), 4);
    PutLe(out, 0, 4);
    PutLe(out, pixelsAt, 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<uint8_t> PackedRows(const std::vector<std::vector<uint32_t>>& rows, int bits) {
    std::vector<uint8_t> out;
    for (const std::vector<uint32_t>& row : rows) {
        // Rounds up to whole 32-bit words: three pixels of 24 bits are 72 bits, so (72 + 31) / 32
        // * 4 = 12 bytes.
        std::vector<uint8_t> bytes((row.size() * size_t(bits) + 31) / 32 * 4, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            if (bits >= 8) {
                for (int b = 0; b < bits / 8; ++b)
                    bytes[x * size_t(bits / 8) + size_t(b)] = uint8_t(row[x] >> (8 * b));
            } else {
                const size_t bit = x * size_t(bits);
                // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0. A value wider than its bits would run into the pixel to its
                // left.
                bytes[bit / 8] |= uint8_t(row[x] << (8 - bits - bit % 8));
            }
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace lumora::test
