#pragma once

#include "pipeline/exif/ExifByteOrder.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

inline constexpr uint16_t kExifTypeShort = 3;
inline constexpr uint16_t kExifTypeLong = 4;

// The size in bytes of one value of an entry's type; 0 for a type EXIF does not define.
uint64_t ExifTypeSize(uint16_t type);

// EXIF's Orientation values: 1 is upright as stored; 2 to 8 mirror and turn the stored picture to be seen.
inline constexpr uint32_t kOrientationUpright = 1;
constexpr bool IsTurningOrientation(uint32_t orientation) {
    return orientation >= 2 && orientation <= 8;
}

// A value inside the TIFF structure: its offset from the byte-order mark and its size in bytes.
struct TExifValuePlace {
    size_t Offset = 0;
    size_t Size = 0;
};

// A pixel-dimension entry (SHORT or LONG) with its value and where that value is stored.
struct TExifDimensionEntry {
    uint16_t Type = kExifTypeLong;
    uint32_t Value = 0;
    size_t Offset = 0;
};

// The Orientation entry of IFD0 (SHORT or LONG): its value and where that value is stored.
struct TExifOrientationEntry {
    uint16_t Type = kExifTypeShort;
    uint32_t Value = 0;
    size_t Offset = 0;
};

// What one walk of the directories found.
struct TExifDirectoryWalk {
    TExifByteOrder ByteOrder{false};
    uint64_t FirstDirectory = 8;               // where IFD0 was looked for
    std::optional<TExifValuePlace> Software;   // the first one met
    std::optional<TExifDimensionEntry> Width;  // the last of ImageWidth and ExifImageWidth met
    std::optional<TExifDimensionEntry> Height; // the last of ImageLength and ExifImageLength met
    std::optional<TExifValuePlace> DateTime;   // the last of each date met
    std::optional<TExifValuePlace> DateTimeOriginal;
    std::optional<TExifValuePlace> DateTimeDigitized;
    // Entries of IFD0 only, the first picture's: a TIFF file keeps its colour profile and XMP packet there.
    std::optional<TExifOrientationEntry> Orientation;
    std::optional<TExifValuePlace> IccProfile;
    std::optional<TExifValuePlace> XmpPacket;
};

// Walks the directories of a TIFF structure (starting with "II" or "MM") from IFD0, depth first into the
// EXIF, SubIFD and interoperability directories, each directory once; the GPS directory and the link to
// the next directory are not followed. Directories and values that do not lie wholly inside `tiff` are
// skipped. No valid byte-order mark: nothing.
std::optional<TExifDirectoryWalk> WalkExifDirectories(std::span<const uint8_t> tiff);

// The 19 bytes of the picture's date text: at the first recorded of DateTime, DateTimeOriginal and
// DateTimeDigitized. Empty when none was recorded or fewer than 19 bytes follow its place.
std::span<const uint8_t> ExifDateText(std::span<const uint8_t> tiff, const TExifDirectoryWalk& walk);

// The Orientation of IFD0 when it turns or mirrors the picture (2 to 8), otherwise 1.
uint32_t PictureOrientation(const std::optional<TExifDirectoryWalk>& walk);

} // namespace lumora
