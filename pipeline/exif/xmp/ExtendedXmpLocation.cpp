/*
 * Removes location data from extended XMP while keeping the packet and its parts in agreement. The
 * parts under the named GUID are joined, edited as one XML text, and then kept, dropped or cut
 * anew. Both arguments are changed in place, so the caller has to use them together afterwards.
 */
#include "pipeline/exif/xmp/ExtendedXmpLocation.h"

#include "pipeline/exif/xmp/ExtendedXmpParts.h"
#include "pipeline/exif/xmp/XmpPacket.h"

#include <optional>

namespace lumora {

std::string RemoveExtendedXmpLocation(std::string& packet, std::vector<std::vector<uint8_t>>& segments) {
    const std::string guid = ExtendedXmpGuidNamed(packet);
    std::vector<TExtendedXmpPart> parts;
    for (const std::vector<uint8_t>& segment : segments)
        if (const std::optional<TExtendedXmpPart> part = ExtendedXmpPartOf(segment);
            part && part->Guid == guid)
            parts.push_back(*part);
    if (parts.empty()) {
        // Nothing to check: a name without parts, or parts without a name.
        segments.clear();
        if (!guid.empty()) packet = NameExtendedXmpGuid(packet, {});
        return {};
    }
    // The parts have to be joined first, since a property can straddle the cut between two of
    // them.
    const std::optional<std::string> whole = AssembledExtendedXmp(parts);
    const std::optional<std::string> stripped = whole ? RemoveXmpLocation(*whole) : std::nullopt;
    if (!stripped) {
        segments.clear();
        packet = NameExtendedXmpGuid(packet, {});
        return whole
                   ? "its extended XMP is not well-formed XML, so its location could not be taken out; it "
                     "was "
                     "left out"
                   : "its extended XMP is incomplete, so its location could not be checked; it was left out";
    }
    if (*stripped == *whole) {
        std::erase_if(segments, [&](const std::vector<uint8_t>& segment) {
            const std::optional<TExtendedXmpPart> part = ExtendedXmpPartOf(segment);
            return !part || part->Guid != guid;
        });
        return {};
    }
    // Other bytes give another MD5, so the GUID is computed from the stripped text before the
    // packet and the new parts both take it.
    const std::string newGuid = ExtendedXmpGuid(*stripped);
    packet = NameExtendedXmpGuid(packet, newGuid);
    segments = ExtendedXmpSegments(*stripped, newGuid);
    return {};
}

} // namespace lumora
