/*
 * Decides what XMP goes into a JPEG result. The standard packet loses its location first, then the
 * extended parts, which can change the GUID the packet names; pixel sizes are set last, and the
 * packet is then wrapped in segments. Whatever is lost on the way becomes a sentence in LeftOut.
 */
#include "pipeline/exif/xmp/CarriedXmp.h"

#include "pipeline/exif/xmp/ExtendedXmpLocation.h"
#include "pipeline/exif/xmp/ExtendedXmpSplit.h"
#include "pipeline/exif/xmp/XmpPacket.h"

namespace lumora {

TCarriedXmp CarryXmp(std::string packet, std::vector<std::vector<uint8_t>> extended, TLocation location,
                     int width, int height) {
    TCarriedXmp carried;
    if (packet.empty()) return carried;
    if (location == TLocation::Removed) {
        std::optional<std::string> stripped = RemoveXmpLocation(packet);
        if (!stripped) {
            carried.LeftOut.push_back("its XMP packet is not well-formed XML, so its location could not be "
                                      "taken out; it was left out");
            return carried;
        }
        packet = std::move(*stripped);
        if (std::string note = RemoveExtendedXmpLocation(packet, extended); !note.empty())
            carried.LeftOut.push_back(std::move(note));
    }
    packet = SetXmpPixelProperties(std::move(packet), width, height);
    const size_t size = packet.size();
    // Clearing the extended parts above can also lead here, and then the packet may be split anew.
    // With parts at hand it must fit one segment, since the GUID it names is already theirs.
    if (extended.empty()) {
        carried.Segments = XmpSegments(std::move(packet));
    } else if (std::vector<uint8_t> standard = XmpSegment(std::move(packet)); !standard.empty()) {
        carried.Segments.push_back(std::move(standard));
        carried.Segments.insert(carried.Segments.end(), extended.begin(), extended.end());
    }
    if (carried.Segments.empty())
        carried.LeftOut.push_back("its XMP packet (" + std::to_string(size) +
                                  " bytes) does not fit a JPEG segment and could not be split into extended "
                                  "XMP; it was left out");
    return carried;
}

} // namespace lumora
