#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifItems.h"

#include <cstdint>

namespace lumora {

// Whether the item is a grid that DecodeHeifGrid decodes: each of its tiles an HEVC or AV1 coded picture, or
// each a grid of that kind.
bool IsGridOfCodedTiles(const THeifItems& items, uint32_t id);

// Whether DecodeHeifGrid decodes alphaId as the alpha of grid gridId: a grid IsGridOfCodedTiles takes, of the
// same size, with no crop, rotation or mirror of its own.
bool IsGridAlphaOfGrid(const THeifItems& items, uint32_t alphaId, uint32_t gridId);

// Decodes a grid one tile at a time, each tile converted and copied to its place in the picture as seen
// (after the grid's crop, rotation and mirror) and freed before the next, so that memory holds the picture
// and the tiles being decoded, never the whole grid at its depth. A tile that is a grid is decoded so,
// whole, then copied. With an alpha grid (alphaId, as IsGridAlphaOfGrid takes it; 0 for none), its tiles
// are decoded the same way into the picture's alpha, from their red as libheif takes it; the colours are
// left as they are, not drawn over anything. The pixels are those libheif gives for the grid as a whole. A
// tile that cannot be decoded, a tile of another size or coding than the others, or tiles that do not cover
// the grid fail with "Cannot decode the HEIF/AVIF picture: ..."; the size as seen is checked against the
// picture size limit before any tile is decoded.
TBitmap32 DecodeHeifGrid(const THeifItems& items, uint32_t gridId, uint32_t alphaId = 0);

} // namespace lumora
