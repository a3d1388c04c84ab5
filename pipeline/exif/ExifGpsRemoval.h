#pragma once

#include <cstdint>
#include <span>

namespace lumora {

// Takes the GPS directory out of a TIFF structure (starting with "II" or "MM") without moving anything else,
// so every offset in it stays valid. The GPS pointer is looked for wherever a reader may find it: in IFD0,
// in the directories chained after it (IFD1 of the thumbnail), and in the EXIF, SubIFD and interoperability
// directories. Each pointer entry leaves its directory (the entries after it and the link to the next
// directory move up one entry, the count drops by one, the freed entry's bytes become 0), and the GPS
// directory and the values it points to are overwritten with 0 so the coordinates do not stay in the file.
// Bytes that also lie in one of those other directories are never cleared, so a hostile layout cannot
// damage the rest. A structure without a GPS pointer, or that is not valid, is left as it is.
void RemoveGpsDirectory(std::span<uint8_t> tiff);

} // namespace lumora
