#pragma once

#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/SourceMetadata.h"

namespace lumora {

// A JPEG's metadata from its segments: the orientation from IFD0 of its EXIF block, the profile put
// together from its chunks (none when they are damaged), the XMP packet and its extended segments.
TSourceMetadata JpegMetadata(TExifSegments segments);

} // namespace lumora
