#pragma once

#include <cstdint>

namespace lumora {

// The numbers of the TIFF and EXIF tags the metadata code reads or edits.
enum : uint16_t {
    kTagImageWidth = 0x0100,
    kTagImageLength = 0x0101,
    kTagOrientation = 0x0112,
    kTagSoftware = 0x0131,
    kTagDateTime = 0x0132,
    kTagSubIfds = 0x014A,
    kTagThumbnailOffset = 0x0201, // JPEGInterchangeFormat, in IFD1
    kTagThumbnailLength = 0x0202, // JPEGInterchangeFormatLength, in IFD1
    kTagXmpPacket = 0x02BC,
    kTagExifOffset = 0x8769,
    kTagIccProfile = 0x8773,
    kTagGpsOffset = 0x8825,
    kTagDateTimeOriginal = 0x9003,
    kTagDateTimeDigitized = 0x9004,
    kTagExifImageWidth = 0xA002,
    kTagExifImageLength = 0xA003,
    kTagInteroperabilityOffset = 0xA005,
};

} // namespace lumora
