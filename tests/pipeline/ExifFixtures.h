#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::test {

// Metadata made byte by byte, so each test shows exactly the layout it is about.

// 0xFF, the marker, the big-endian length and the payload.
std::vector<uint8_t> JpegSegment(uint8_t marker, const std::vector<uint8_t>& payload);

// SOI, the given segments (each from JpegSegment or raw bytes), then SOS, a little scan data and EOI.
std::vector<uint8_t> JpegWith(const std::vector<std::vector<uint8_t>>& segments);

std::vector<uint8_t> Bytes(std::string_view text);

// An EXIF payload: "Exif", two NULs, then the TIFF structure.
std::vector<uint8_t> ExifPayload(const std::vector<uint8_t>& tiff);

// A TIFF structure laid out by hand: directories and values at the offsets the test chooses, numbers in
// the chosen byte order.
class TTiffBuilder {
  public:
    struct TEntry {
        uint16_t Tag;
        uint16_t Type;
        uint32_t Count;
        uint32_t Value; // a SHORT or LONG stored in the entry, or the offset of a larger value
    };

    // "II" or "MM", the magic number and IFD0 at offset 8, in a structure of the given size.
    TTiffBuilder(bool bigEndian, size_t size);

    TTiffBuilder& FirstDirectory(uint32_t offset);
    TTiffBuilder& Directory(size_t at, const std::vector<TEntry>& entries, uint32_t next = 0);
    TTiffBuilder& Text(size_t at, std::string_view text); // the text and a NUL

    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    uint16_t Read16(size_t at) const;
    uint32_t Read32(size_t at) const;

  private:
    void Write16(size_t at, uint16_t value);
    void Write32(size_t at, uint32_t value);

    bool FBigEndian;
    std::vector<uint8_t> FBytes;
};

// A small EXIF block, in either byte order: IFD0 with Software (the given text with its NUL) and DateTime,
// an EXIF directory with ExifImageWidth and ExifImageLength of the given type and values.
std::vector<uint8_t> CameraTiff(bool bigEndian, std::string_view software, uint16_t dimensionType,
                                uint32_t width, uint32_t height,
                                std::string_view dateTime = "2008:06:15 15:06:42");

// The offsets in CameraTiff's structure where the tests look.
inline constexpr size_t kCameraWidthField = 0x70 + 2 + 8;
inline constexpr size_t kCameraHeightField = 0x70 + 2 + 12 + 8;
inline constexpr size_t kCameraSoftwareText = 0xA0;

} // namespace lumora::test
