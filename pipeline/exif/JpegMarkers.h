#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora {

// The JPEG markers the metadata readers and writers look for; each follows the prefix byte 0xFF.
inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr uint8_t kStartOfImage = 0xD8;
inline constexpr uint8_t kEndOfImage = 0xD9;
inline constexpr uint8_t kStartOfScan = 0xDA;
inline constexpr uint8_t kApp0 = 0xE0;
inline constexpr uint8_t kApp1 = 0xE1;
inline constexpr uint8_t kApp2 = 0xE2;
inline constexpr uint8_t kApp13 = 0xED;
inline constexpr uint8_t kComment = 0xFE;

// The most a segment's payload can hold: its 16-bit length counts its own two bytes.
inline constexpr size_t kMaxSegmentPayload = 65533;

} // namespace lumora
