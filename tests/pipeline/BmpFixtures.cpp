#include "BmpFixtures.h"

#include <algorithm>

namespace lumora::test {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> InfoHeader(const TBmpSpec& spec) {
    std::vector<uint8_t> out;
    const uint32_t height = spec.HeightField != 0 ? spec.HeightField : uint32_t(spec.Height);
    PutLe(out, spec.HeaderSize, 4);
    if (spec.HeaderSize == 12) {
        PutLe(out, uint32_t(spec.Width), 2);
        PutLe(out, height, 2);
        PutLe(out, 1, 2);
        PutLe(out, spec.BitCount, 2);
        return out;
    }
    PutLe(out, uint32_t(spec.Width), 4);
    PutLe(out, height, 4);
    PutLe(out, 1, 2);
    PutLe(out, spec.BitCount, 2);
    PutLe(out, spec.Compression, 4);
    PutLe(out, uint32_t(spec.Pixels.size()), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, spec.ColoursUsed, 4);
    PutLe(out, 0, 4); // important colours
    if (spec.HeaderSize >= 52)
        for (uint32_t mask : spec.Masks)
            PutLe(out, mask, 4);
    out.resize(spec.HeaderSize, 0);
    return out;
}

} // namespace

std::vector<uint8_t> DibBytes(const TBmpSpec& spec) {
    std::vector<uint8_t> out = InfoHeader(spec);
    if (spec.HeaderSize < 52)
        for (uint32_t mask : spec.Masks)
            PutLe(out, mask, 4);
    const bool threeBytes = spec.ThreeBytePalette || spec.HeaderSize == 12;
    for (TColor32 colour : spec.Palette) {
        out.insert(out.end(), {BlueComponent(colour), GreenComponent(colour), RedComponent(colour)});
        if (!threeBytes) out.push_back(0);
    }
    out.insert(out.end(), spec.Pixels.begin(), spec.Pixels.end());
    return out;
}

std::vector<uint8_t> BmpFile(const TBmpSpec& spec) {
    const std::vector<uint8_t> dib = DibBytes(spec);
    const uint32_t pixelsAt = uint32_t(14 + dib.size() - spec.Pixels.size());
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
        std::vector<uint8_t> bytes((row.size() * size_t(bits) + 31) / 32 * 4, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            if (bits >= 8) {
                for (int b = 0; b < bits / 8; ++b)
                    bytes[x * size_t(bits / 8) + size_t(b)] = uint8_t(row[x] >> (8 * b));
            } else {
                const size_t bit = x * size_t(bits);
                bytes[bit / 8] |= uint8_t(row[x] << (8 - bits - bit % 8));
            }
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace lumora::test
