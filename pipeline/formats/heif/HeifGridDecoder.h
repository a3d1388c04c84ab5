#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifItems.h"

#include <cstdint>

namespace lumora {

// Whether the item is a grid made directly of HEVC or AV1 coded tiles, which DecodeHeifGrid decodes.
bool IsGridOfCodedTiles(const THeifItems& items, uint32_t id);

// Decodes a grid of coded tiles one tile at a time, each tile converted and copied to its place in the
// picture as seen (after the grid's crop, rotation and mirror) and freed before the next, so that memory
// holds the picture and the tiles being decoded, never the whole grid at its depth. The pixels are those
// libheif gives for the grid as a whole, opaque. A tile that cannot be decoded, a tile of another size or
// coding than the others, or tiles that do not cover the grid fail with "Cannot decode the HEIF/AVIF
// picture: ..."; the size as seen is checked against the picture size limit before any tile is decoded.
TBitmap32 DecodeHeifGrid(const THeifItems& items, uint32_t gridId);

} // namespace lumora
