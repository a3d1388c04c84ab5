#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// The APP1 segments (stored as TExifSegments keeps them) that carry an XMP packet in a JPEG. One when the
// packet fits it, its padding given up first where that makes it fit. Otherwise the packet is split as the
// XMP standard lays it out for JPEG: its largest properties, those of the descriptions right under rdf:RDF,
// go into an extended description (a whole x:xmpmeta under the namespaces in scope where they were) until
// the rest fits; the standard packet names that description's GUID in xmpNote:HasExtendedXMP, and the
// description follows in extended parts. None when a packet too large is not well-formed XML, or when what
// cannot be moved does not fit on its own.
std::vector<std::vector<uint8_t>> XmpSegments(std::string packet);

} // namespace lumora
