#include "PictureFixtures.h"

#include <QBuffer>
#include <stdexcept>

namespace lumora::test {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TBitmap32 GradientPicture(int width, int height) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             Color32(uint8_t(x * 255 / std::max(width - 1, 1)),
                                     uint8_t(y * 255 / std::max(height - 1, 1)), uint8_t((x + y) / 2 % 256)));
    return picture;
}

std::vector<uint8_t> EncodeWithQt(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) throw std::runtime_error("Qt cannot write the fixture");
    const QByteArray& bytes = buffer.data();
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Bmp32Bytes(const TBitmap32& picture) {
    const uint32_t pixelBytes = uint32_t(picture.Width()) * uint32_t(picture.Height()) * 4;
    std::vector<uint8_t> out{'B', 'M'};
    PutLe(out, 14 + 40 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 14 + 40, 4);
    PutLe(out, 40, 4);
    PutLe(out, uint32_t(picture.Width()), 4);
    PutLe(out, uint32_t(picture.Height()), 4);
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    PutLe(out, 0, 4); // uncompressed
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = picture.Height() - 1; y >= 0; --y)
        for (int x = 0; x < picture.Width(); ++x)
            PutLe(out, picture.Pixel(x, y), 4);
    return out;
}

std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height) {
    std::vector<uint8_t> out{'B', 'M'};
    PutLe(out, 14 + 40 + 64, 4);
    PutLe(out, 0, 4);
    PutLe(out, 14 + 40, 4);
    PutLe(out, 40, 4);
    PutLe(out, uint32_t(width), 4);
    PutLe(out, uint32_t(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(out, 0, 4);
    out.resize(out.size() + 64, 0);
    return out;
}

std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto putChunk = [&out](std::vector<uint8_t> chunk) {
        PutBe(out, uint32_t(chunk.size() - 4), 4);
        out.insert(out.end(), chunk.begin(), chunk.end());
        PutBe(out, Crc32(chunk.data(), chunk.size()), 4);
    };
    std::vector<uint8_t> header{'I', 'H', 'D', 'R'};
    PutBe(header, width, 4);
    PutBe(header, height, 4);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    putChunk(header);
    putChunk({'I', 'D', 'A', 'T'});
    putChunk({'I', 'E', 'N', 'D'});
    return out;
}

std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height) {
    struct TEntry {
        uint16_t Tag, Type;
        uint32_t Count, Value;
    };
    const TEntry entries[] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, 8},     {277, 3, 1, 1},      {278, 4, 1, 1}, {279, 4, 1, 1},
    };
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    const uint32_t ifdAt = 12;
    PutLe(out, ifdAt, 4);
    PutLe(out, 0, 4); // the strip: one byte, then padding
    PutLe(out, uint32_t(std::size(entries)), 2);
    for (const TEntry& e : entries) {
        PutLe(out, e.Tag, 2);
        PutLe(out, e.Type, 2);
        PutLe(out, e.Count, 4);
        PutLe(out, e.Value, 4);
    }
    PutLe(out, 0, 4);
    return out;
}

std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    throw std::runtime_error("no SOF0 in the fixture");
}

} // namespace lumora::test
