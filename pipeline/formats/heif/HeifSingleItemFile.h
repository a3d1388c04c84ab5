#pragma once

#include "pipeline/formats/heif/HeifItems.h"

#include <cstdint>
#include <vector>

namespace lumora {

// A file of one coded item alone, with the item's own properties and data, that libheif reads as any
// file: its API decodes only the pictures a file shows, never the tiles hidden inside a grid. The item's
// type (hvc1 or av01) picks the brand. Fails with "Cannot decode the HEIF/AVIF picture: ..." when the item
// has no data in the file or more properties than one association list holds.
std::vector<uint8_t> SingleItemHeifFile(const THeifItem& item);

} // namespace lumora
