#pragma once

#include "pipeline/exif/SourceMetadata.h"

#include <cstdint>
#include <span>

namespace lumora {

// A TIFF's metadata from its first directory: the Orientation, the colour profile tag (34675) and the XMP
// tag (700).
TSourceMetadata ReadTiffMetadata(std::span<const uint8_t> tiff);

} // namespace lumora
