#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// Decodes the primary picture of a HEIF or AVIF file (HEVC or AV1 coded) at full size and 8 bits a sample,
// deeper samples scaled down as libheif scales them. The file's crop, rotation and mirror are applied, so
// the pixels come out as they are meant to be seen. A picture with alpha is drawn over the background, as a
// PNG is.
// The size as seen is checked against the picture size limit before anything is decoded. A grid of coded
// tiles, as phones write their photos, or of such grids, with its alpha in a grid laid out as its own, is
// decoded tile by tile (DecodeHeifGrid); a single opaque coded picture by its decoder directly; other
// pictures by libheif whole.
TBitmap32 DecodeHeif(std::span<const uint8_t> data, TBackground background = TBackground::Black);

// The primary picture decoded by libheif whole, grids included, within the limits libheif keeps: what
// decoding a grid tile by tile must give, byte for byte.
TBitmap32 DecodeHeifWithLibheif(std::span<const uint8_t> data);

// The largest thumbnail the file keeps of its primary picture, decoded as DecodeHeif decodes the picture,
// for a quick preview. None when the file has no thumbnail or only one shaped otherwise than the picture as
// seen (a thumbnail stored without the picture's rotation). Fails as DecodeHeif fails.
std::optional<TBitmap32> DecodeHeifThumbnail(std::span<const uint8_t> data);

} // namespace lumora
