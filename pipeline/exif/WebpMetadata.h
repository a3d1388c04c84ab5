#pragma once

#include "pipeline/exif/SourceMetadata.h"

#include <cstdint>
#include <span>

namespace lumora {

// A WebP file's metadata: the orientation of its EXIF chunk and that chunk as an APP1 segment, the profile
// of its ICCP chunk and the XMP packet of its "XMP " chunk. The first chunk of each kind counts.
TSourceMetadata ReadWebpMetadata(std::span<const uint8_t> webp);

} // namespace lumora
