#pragma once

#include "pipeline/exif/SourceMetadata.h"

#include <cstdint>
#include <span>

namespace lumora {

// A HEIF or AVIF file's metadata: its first EXIF item as an APP1 segment, its ICC profile and its XMP
// packet. The orientation stays upright: the decoder lets libheif apply the file's rotation and mirror, and
// an EXIF Orientation inside a HEIF file only repeats them. A file libheif cannot read has none.
TSourceMetadata ReadHeifMetadata(std::span<const uint8_t> heif);

} // namespace lumora
