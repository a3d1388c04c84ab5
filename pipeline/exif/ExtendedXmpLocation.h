#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// Takes the place out of extended XMP as RemoveXmpLocation does out of the standard packet. The parts
// (APP1 segments as TExifSegments keeps them) named by the standard packet's GUID are put together; when
// the description they make holds no place they are carried as they are. Otherwise the description
// without it is split into new parts under a new GUID (its MD5, as the XMP standard asks), and the
// standard packet names that GUID instead. Parts that the packet does not name, or that do not make a
// whole description, are left out: what they hold cannot be checked.
void RemoveExtendedXmpLocation(std::string& packet, std::vector<std::vector<uint8_t>>& segments);

} // namespace lumora
