#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// Takes the place out of extended XMP as RemoveXmpLocation does out of the standard packet, which has had
// it taken out already. The parts (APP1 segments as TExifSegments keeps them) under the GUID the packet
// names (xmpNote:HasExtendedXMP) are put together; when the description they make holds no place they are
// carried as they are. Otherwise the description without it is split into new parts under a new GUID (its
// MD5, as the XMP standard asks), and the packet names that GUID instead. Parts the packet does not name are
// left out, and a name without parts is taken out. When the named parts do not make a whole description, or
// it is not well-formed XML, its place cannot be told from the rest: the parts are left out, the packet names
// none, and the result tells why. Empty when nothing the packet names was left out.
std::string RemoveExtendedXmpLocation(std::string& packet, std::vector<std::vector<uint8_t>>& segments);

} // namespace lumora
