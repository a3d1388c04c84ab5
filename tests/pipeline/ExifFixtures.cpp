/*
 * Lays out JPEG segments and TIFF metadata byte by byte in memory. TTiffBuilder fills a zeroed
 * buffer whose size is fixed at construction, and its calls write at absolute offsets, so where
 * two ranges overlap the later call wins. Numbers in both byte orders go through Write16, where
 * at() throws on an offset past the end. CameraTiff returns a bare TIFF structure, which
 * ExifPayload, JpegSegment and JpegWith can wrap in turn.
 */
#include "ExifFixtures.h"

namespace lumora::test {

std::vector<uint8_t> JpegSegment(uint8_t marker, const std::vector<uint8_t>& payload) {
    // The length counts its own two bytes but not the marker, so 6 payload bytes give 8. It is
    // stored in 16 bits, which limits the payload to 65533 bytes.
    const size_t length = payload.size() + 2;
    std::vector<uint8_t> segment(2 + length);
    segment[0] = 0xFF;
    segment[1] = marker;
    segment[2] = uint8_t(length >> 8);
    segment[3] = uint8_t(length);
    std::copy(payload.begin(), payload.end(), segment.begin() + 4);
    return segment;
}

std::vector<uint8_t> JpegWith(const std::vector<std::vector<uint8_t>>& segments) {
    std::vector<uint8_t> jpeg{0xFF, 0xD8};
    for (const auto& segment : segments)
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
    const std::vector<uint8_t> scan = JpegSegment(0xDA, {1, 1, 0, 0, 0x3F, 0});
    jpeg.insert(jpeg.end(), scan.begin(), scan.end());
    jpeg.insert(jpeg.end(), {0x12, 0x34, 0xFF, 0xD9});
    return jpeg;
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> ExifPayload(const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> payload(6 + tiff.size());
    // Four letters, the written NUL and the literal's own NUL make exactly the 6 bytes copied
    // below.
    const char header[] = "Exif\0";
    std::copy(header, header + 6, payload.begin());
    std::copy(tiff.begin(), tiff.end(), payload.begin() + 6);
    return payload;
}

TTiffBuilder::TTiffBuilder(bool bigEndian, size_t size) : FBigEndian(bigEndian), FBytes(size) {
    // Both bytes are alike, so they need no byte order. The size must be at least 8 to hold this
    // header.
    FBytes[0] = FBytes[1] = bigEndian ? 'M' : 'I';
    Write16(2, 42);
    Write32(4, 8);
}

TTiffBuilder& TTiffBuilder::FirstDirectory(uint32_t offset) {
    Write32(4, offset);
    return *this;
}

TTiffBuilder& TTiffBuilder::Directory(size_t at, const std::vector<TEntry>& entries, uint32_t next) {
    Write16(at, uint16_t(entries.size()));
    size_t entry = at + 2;
    for (const TEntry& e : entries) {
        Write16(entry, e.Tag);
        Write16(entry + 2, e.Type);
        Write32(entry + 4, e.Count);
        // A SHORT sits at the start of the 4-byte value field: big-endian 640 is 02 80 00 00,
        // while Write32 would give 00 00 02 80.
        if (e.Type == 3 && e.Count <= 2)
            Write16(entry + 8, uint16_t(e.Value));
        else
            Write32(entry + 8, e.Value);
        entry += 12;
    }
    Write32(entry, next);
    return *this;
}

TTiffBuilder& TTiffBuilder::Text(size_t at, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        FBytes.at(at + i) = uint8_t(text[i]);
    FBytes.at(at + text.size()) = 0;
    return *this;
}

uint16_t TTiffBuilder::Read16(size_t at) const {
    return uint16_t(FBigEndian ? FBytes[at] << 8 | FBytes[at + 1] : FBytes[at + 1] << 8 | FBytes[at]);
}

uint32_t TTiffBuilder::Read32(size_t at) const {
    return FBigEndian ? uint32_t(Read16(at)) << 16 | Read16(at + 2)
                      : uint32_t(Read16(at + 2)) << 16 | Read16(at);
}

void TTiffBuilder::Write16(size_t at, uint16_t value) {
    FBytes.at(at + (FBigEndian ? 0 : 1)) = uint8_t(value >> 8);
    FBytes.at(at + (FBigEndian ? 1 : 0)) = uint8_t(value);
}

void TTiffBuilder::Write32(size_t at, uint32_t value) {
    Write16(at + (FBigEndian ? 0 : 2), uint16_t(value >> 16));
    Write16(at + (FBigEndian ? 2 : 0), uint16_t(value));
}

std::vector<uint8_t> CameraTiff(bool bigEndian, std::string_view software, uint16_t dimensionType,
                                uint32_t width, uint32_t height, std::string_view dateTime) {
    // IFD0 takes 2 + 3 * 12 + 4 = 42 bytes and ends at 0x32; the EXIF directory ends at 0x8E. The
    // software text has 32 bytes, NUL included, before the date, which is written later and would
    // cover a longer tail.
    constexpr uint32_t exifDirectory = 0x70, dateText = 0xC0;
    TTiffBuilder tiff(bigEndian, 0x100);
    tiff.Directory(8,
                   {
                       {0x0131, 2, uint32_t(software.size() + 1), uint32_t(kCameraSoftwareText)},
                       {0x0132, 2, 20, dateText},
                       {0x8769, 4, 1, exifDirectory},
                   },
                   0)
        .Directory(exifDirectory, {{0xA002, dimensionType, 1, width}, {0xA003, dimensionType, 1, height}})
        .Text(kCameraSoftwareText, software)
        .Text(dateText, dateTime);
    return tiff.Bytes();
}

} // namespace lumora::test
