#pragma once

#include "pipeline/exif/MetadataLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// The XMP a result carries, and what of the source's could not be carried, each said in a sentence.
struct TCarriedXmp {
    std::vector<std::vector<uint8_t>> Segments; // APP1 segments as TExifSegments keeps them, in order
    std::vector<std::string> LeftOut;
};

// The segments that carry a source's XMP packet and its extended parts into a result of width x height:
// without the location when it is removed, with the pixel properties set (SetXmpPixelProperties), a packet
// too large for one segment split into extended XMP (XmpSegments). Extended parts the source had go on as
// they were (or without their location); its packet then has to fit one segment. Without the location, a
// packet that is not well-formed XML is left out whole, since its location cannot be told from the rest.
TCarriedXmp CarryXmp(std::string packet, std::vector<std::vector<uint8_t>> extended, TLocation location,
                     int width, int height);

} // namespace lumora
