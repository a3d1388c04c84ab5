#pragma once

#include "pipeline/exif/SourceMetadata.h"

#include <cstdint>
#include <span>

namespace lumora {

// A PNG's metadata: the orientation of its eXIf chunk and that chunk as an APP1 segment, the profile of its
// iCCP chunk and the XMP packet of its iTXt chunk with the keyword "XML:com.adobe.xmp". The first chunk of
// each kind counts.
TSourceMetadata ReadPngMetadata(std::span<const uint8_t> png);

} // namespace lumora
