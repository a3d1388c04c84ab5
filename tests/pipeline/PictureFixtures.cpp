/*
 * Builds picture files in memory for the tests, either through Qt's writers or byte by byte. The
 * hand-built formats append their fields in file order with the little-endian or big-endian
 * helper, and offsets and lengths are computed from the parts that follow. Declared dimensions are
 * written as given and never checked against the pixel data, which lets a small file claim a huge
 * picture.
 */
#include "PictureFixtures.h"

#include <QBuffer>
#include <stdexcept>

namespace lumora::test {

namespace {

// Lowest byte first: 0x1234 in two bytes becomes 34 12. Bits above the requested bytes are
// dropped, and bytes may be at most 4, since a shift by 32 is undefined.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The CRC that PNG chunks use, worked out bit by bit without a table. The register starts as all
// ones and is inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TBitmap32 GradientPicture(int width, int height) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    // The max keeps a picture one pixel wide or high from dividing by zero. At width 3, red runs
    // 0, 127, 255. Blue rises by one every two steps and starts again from 0 when x + y reaches
    // 512.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             Color32(uint8_t(x * 255 / std::max(width - 1, 1)),
                                     uint8_t(y * 255 / std::max(height - 1, 1)), uint8_t((x + y) / 2 % 256)));
    return picture;
}

// Pixel values go over unchanged as QRgb. An indexed format would take them as palette indexes,
// hence the need for a 32-bit one.
QImage QImageOf(const TBitmap32& picture, QImage::Format format) {
    QImage image(picture.Width(), picture.Height(), format);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            image.setPixel(x, y, picture.Pixel(x, y));
    return image;
}

std::vector<uint8_t> EncodeWithQt(const QImage& image, const char* format,
                                  const std::function<void(QImageWriter&)>& configure) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The options must be set before write, which encodes the image with whatever the writer holds
    // by then.
    if (configure) configure(writer);
    if (!writer.write(image)) throw std::runtime_error("Qt cannot write the fixture");
    const QByteArray& bytes = buffer.data();
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> BmpBytes(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                              uint32_t paletteSize, const std::vector<uint8_t>& pixels) {
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per
    // palette colour: with 256 colours they start at 1078.
    const uint32_t pixelsAt = 14 + 40 + paletteSize * 4;
    std::vector<uint8_t> out{'B', 'M'};
    PutLe(out, pixelsAt + uint32_t(pixels.size()), 4);
    PutLe(out, 0, 4);
    PutLe(out, pixelsAt, 4);
    PutLe(out, 40, 4);
    PutLe(out, uint32_t(width), 4);
    // The cast keeps the bits of a negative height, which in a Windows bitmap means that the rows
    // run from top to bottom.
    PutLe(out, uint32_t(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, bitCount, 2);
    PutLe(out, compression, 4);
    PutLe(out, uint32_t(pixels.size()), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, paletteSize, 4);
    PutLe(out, 0, 4);
    for (uint32_t i = 0; i < paletteSize; ++i) {
        // Spreads the greys from 0 to 255: four colours give 0, 85, 170, 255. The max avoids
        // dividing by zero for a palette of one colour.
        const uint8_t level = uint8_t(i * 255 / std::max(paletteSize - 1, 1u));
        out.insert(out.end(), {level, level, level, 0});
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> Bmp32Bytes(const TBitmap32& picture) {
    std::vector<uint8_t> pixels;
    // Rows go in from the last to the first, as a positive height declares. At four bytes per
    // pixel, each row already ends on the four-byte boundary the format asks for, so no padding is
    // added.
    for (int y = picture.Height() - 1; y >= 0; --y)
        for (int x = 0; x < picture.Width(); ++x)
            PutLe(pixels, picture.Pixel(x, y), 4);
    return BmpBytes(picture.Width(), picture.Height(), 32, 0, 0, pixels);
}

std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height) {
    return BmpBytes(width, height, 24, 0, 0, std::vector<uint8_t>(64, 0));
}

std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(4 + type.size() + data.size() + 4);
    // The length counts the data alone, without the type or the CRC.
    PutBe(out, uint32_t(data.size()), 4);
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBe(out, Crc32(out.data() + 4, out.size() - 4), 4); // over the type and the data
    return out;
}

std::vector<uint8_t> PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                             bool interlaced) {
    std::vector<uint8_t> data;
    PutBe(data, width, 4);
    PutBe(data, height, 4);
    data.insert(data.end(), {depth, colourType, 0, 0, uint8_t(interlaced)});
    return PngChunk("IHDR", data);
}

std::vector<uint8_t> PngFile(std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const std::vector<uint8_t>& chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

std::vector<uint8_t> ZlibBytes(const std::vector<uint8_t>& raw) {
    const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(raw.data()), qsizetype(raw.size()));
    return {packed.begin() + 4, packed.end()}; // qCompress puts the length first
}

std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    return PngFile({PngIhdr(width, height, 8, 6, false), PngChunk("IDAT", {}), PngChunk("IEND", {})});
}

std::vector<uint8_t> IconHolding(const std::vector<uint8_t>& picture) {
    std::vector<uint8_t> out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2); // an icon, not a cursor
    PutLe(out, 1, 2);
    out.insert(out.end(), {0, 0, 0, 0}); // 256 x 256, no palette
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    PutLe(out, uint32_t(picture.size()), 4);
    // The picture starts at 22, after the 6-byte file header and the single 16-byte entry.
    PutLe(out, 6 + 16, 4);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

std::vector<uint8_t> GreyTiffBytes(uint32_t width, uint32_t height, uint16_t compression,
                                   const std::vector<uint8_t>& strip) {
    struct TEntry {
        uint16_t Tag, Type;
        uint32_t Count, Value;
    };
    constexpr uint32_t kEntries = 9;
    // With nine entries this is 8 + 2 + 108 + 4 = 122. kEntries must match the table below, or the
    // strip offset points to the wrong place.
    constexpr uint32_t kStripAt = 8 + 2 + kEntries * 12 + 4; // right after the directory
    // TIFF wants the entries in ascending order of tag. Type 3 is a 16-bit value and type 4 a
    // 32-bit one; in little-endian order both can be written as four bytes, as a short value then
    // sits in the first two.
    const TEntry entries[kEntries] = {
        {256, 4, 1, width},       {257, 4, 1, height}, {258, 3, 1, 8},
        {259, 3, 1, compression}, {262, 3, 1, 1},      {273, 4, 1, kStripAt},
        {277, 3, 1, 1},           {278, 4, 1, height}, {279, 4, 1, uint32_t(strip.size())},
    };
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    PutLe(out, 8, 4);
    PutLe(out, kEntries, 2);
    for (const TEntry& e : entries) {
        PutLe(out, e.Tag, 2);
        PutLe(out, e.Type, 2);
        PutLe(out, e.Count, 4);
        PutLe(out, e.Value, 4);
    }
    // A zero offset to the next directory ends the list.
    PutLe(out, 0, 4);
    out.insert(out.end(), strip.begin(), strip.end());
    return out;
}

std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height) {
    return GreyTiffBytes(width, height, 1, {0});
}

std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    // Starts after the two-byte start marker and stops early enough that i + 8 stays inside the
    // data. Height comes before width in the segment, after the marker, its length and the sample
    // precision. Only a baseline header (FF C0) is looked for, so a progressive JPEG ends in the
    // exception.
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
