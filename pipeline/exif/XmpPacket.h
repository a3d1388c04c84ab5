#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

// XMP travels as its packet text. In a JPEG the standard packet is one APP1 segment that begins with the XMP
// namespace; a larger description goes on in extended XMP segments, which are carried as they are.

bool IsStandardXmpPayload(std::span<const uint8_t> payload);
bool IsExtendedXmpPayload(std::span<const uint8_t> payload);

// The packet text of a standard XMP APP1 payload.
std::string XmpPacketOfPayload(std::span<const uint8_t> payload);

// The packet with the picture's pixel size in place of the size it describes (tiff:ImageWidth and
// tiff:ImageLength, exif:PixelXDimension and exif:PixelYDimension) and tiff:Orientation set to 1, where
// those properties are written as attributes or as simple elements, under whatever prefixes the packet
// binds to their namespaces. Everything else stays byte for byte.
std::string SetXmpPixelProperties(std::string packet, int width, int height);

// The packet without the properties that tell where the picture was taken, with the white space before each:
// - exif: and exifEX: (CIPA) properties whose names begin with GPS (position, altitude, direction, time);
// - photoshop:City, photoshop:State and photoshop:Country;
// - Iptc4xmpCore:Location and Iptc4xmpCore:CountryCode;
// - Iptc4xmpExt:LocationCreated and Iptc4xmpExt:LocationShown (with everything inside them);
// - the position, altitude, RTK and rangefinder-target properties of DJI's drone-dji: namespace;
// found under whatever prefixes the packet binds to those namespaces, written as attributes or as elements.
// Everything else stays byte for byte.
std::string RemoveXmpLocation(std::string packet);

// The APP1 segment (length bytes and payload) that carries the packet. When it does not fit one segment its
// trailing padding is given up first; none when it still does not fit.
std::vector<uint8_t> XmpSegment(std::string packet);

} // namespace lumora
