#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Extended XMP in a JPEG: a description too large for the standard packet's APP1 segment, cut into parts.
// Each part is an APP1 segment: the extension namespace, the GUID the standard packet names (32 hex digits),
// the whole description's length and the part's offset in it (each 4 bytes big-endian), then its bytes.
struct TExtendedXmpPart {
    std::string_view Guid;
    uint32_t FullLength = 0;
    uint32_t Offset = 0;
    std::span<const uint8_t> Data;
};

// The part a segment (stored as TExifSegments keeps it) holds; nothing when it is not one.
std::optional<TExtendedXmpPart> ExtendedXmpPartOf(const std::vector<uint8_t>& segment);

// The description the parts make, when they cover it from its start to its declared length without gaps or
// overlaps.
std::optional<std::string> AssembledExtendedXmp(std::vector<TExtendedXmpPart> parts);

// The GUID a description is stored under: its MD5 in upper-case hex digits.
std::string ExtendedXmpGuid(const std::string& description);

// The description cut into parts under the GUID, as stored segments in order.
std::vector<std::vector<uint8_t>> ExtendedXmpSegments(const std::string& description,
                                                      const std::string& guid);

} // namespace lumora
