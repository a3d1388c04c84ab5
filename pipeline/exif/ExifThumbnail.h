#pragma once

#include <cstdint>
#include <vector>

namespace lumora {

// For a picture whose pixels were turned upright and whose EXIF Orientation becomes 1: turns the JPEG
// thumbnail of IFD1 in the stored EXIF segment (length bytes and payload, as TExifSegments keeps it) the
// same way as IFD0's Orientation (2 to 8) says (TurnJpegUpright), so that it still shows the picture as
// seen. IFD1's offset and length, and its ImageWidth, ImageLength and Orientation where present, are made
// true, and the length bytes follow the segment's new size. A thumbnail that cannot be turned (uncompressed,
// damaged, lying outside the block, or too large for the segment once turned) is dropped by unlinking IFD1,
// so that none lies sideways beside an upright picture. An upright picture's segment is left as it is.
void TurnExifThumbnailUpright(std::vector<uint8_t>& segment);

} // namespace lumora
