#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// For a picture whose EXIF Orientation was `orientation` and is now 1: turns the JPEG thumbnail of IFD1 in
// the stored EXIF segment (length bytes and payload, as TExifSegments keeps it) as that Orientation (2 to 8)
// says (TurnJpegUpright), so that it still shows the picture as seen. IFD1's offset and length, and its
// ImageWidth, ImageLength and Orientation where present, are made true, and the length bytes follow the
// segment's new size. A thumbnail that cannot be turned (uncompressed, damaged, lying outside the block, or
// too large for the segment once turned) is dropped by unlinking IFD1, so that none lies sideways beside an
// upright picture. With Orientation 1 the segment is left as it is.
void TurnExifThumbnail(std::vector<uint8_t>& segment, uint32_t orientation);

} // namespace lumora
