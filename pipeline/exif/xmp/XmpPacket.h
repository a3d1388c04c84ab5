#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// XMP travels as its packet text. In a JPEG the standard packet is one APP1 segment that begins with the XMP
// namespace; a larger description goes on in extended XMP segments (ExtendedXmpParts.h).
//
// Packets are read with an XML reader (ReadXmpStructure) and edited in place: what an edit does not touch
// stays byte for byte, and a packet no edit changes is given back as it came. A packet that is not
// well-formed XML is never edited.

// The namespace of xmpNote:HasExtendedXMP, by which a standard packet names its extended XMP.
inline constexpr QStringView kXmpNoteNamespace = u"http://ns.adobe.com/xmp/note/";

bool IsStandardXmpPayload(std::span<const uint8_t> payload);
bool IsExtendedXmpPayload(std::span<const uint8_t> payload);

// The packet text of a standard XMP APP1 payload.
std::string XmpPacketOfPayload(std::span<const uint8_t> payload);

// The packet with the picture's pixel size in place of the size it describes (tiff:ImageWidth and
// tiff:ImageLength, exif:PixelXDimension and exif:PixelYDimension) and tiff:Orientation set to 1, wherever
// those properties hold a plain value, as attributes or as elements. A packet that is not well-formed is
// given back as it is.
std::string SetXmpPixelProperties(std::string packet, int width, int height);

// Whether the property tells where the picture was taken:
// - exif: and exifEX: (CIPA) properties whose names begin with GPS (position, altitude, direction, time);
// - photoshop:City, photoshop:State and photoshop:Country;
// - Iptc4xmpCore:Location and Iptc4xmpCore:CountryCode;
// - Iptc4xmpExt:LocationCreated and Iptc4xmpExt:LocationShown (with everything inside them);
// - the position, altitude, RTK and rangefinder-target properties of DJI's drone-dji: namespace.
bool IsXmpLocationProperty(QStringView ns, QStringView name);

// The packet without its location properties, found by namespace whatever their prefix, as attributes or
// as elements (with all they hold), each with the white space before it. Nothing when the packet is not
// well-formed: its location cannot be told from the rest.
std::optional<std::string> RemoveXmpLocation(const std::string& packet);

// The GUID of the extended XMP the packet names (xmpNote:HasExtendedXMP); empty when it names none.
std::string ExtendedXmpGuidNamed(const std::string& packet);

// The packet naming another GUID, or, with an empty one, naming none.
std::string NameExtendedXmpGuid(const std::string& packet, const std::string& guid);

// The most a standard packet can be: an APP1 segment's payload less the namespace in front of it.
inline constexpr size_t kMaxStandardXmpPacket = 0xFFFF - 2 - 29;

// The packet without the white space writers leave before its closing processing instruction for edits.
std::string XmpWithoutPadding(std::string packet);

// The APP1 segment (length bytes and payload) that carries the packet. When it does not fit one segment its
// trailing padding is given up first; none when it still does not fit.
std::vector<uint8_t> XmpSegment(std::string packet);

} // namespace lumora
