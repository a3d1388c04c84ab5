#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// Decodes the primary picture of a HEIF or AVIF file (HEVC or AV1 coded) at full size and 8 bits a sample,
// deeper samples scaled down by libheif. libheif applies the file's crop, rotation and mirror, so the pixels
// come out as they are meant to be seen. A picture with alpha is drawn over black, as a PNG is. The size as
// seen is checked against the picture size limit before anything is decoded.
TBitmap32 DecodeHeif(std::span<const uint8_t> data);

// The largest thumbnail the file keeps of its primary picture, decoded as DecodeHeif decodes the picture,
// for a quick preview. None when the file has no thumbnail or only one shaped otherwise than the picture as
// seen (a thumbnail stored without the picture's rotation). Fails as DecodeHeif fails.
std::optional<TBitmap32> DecodeHeifThumbnail(std::span<const uint8_t> data);

} // namespace lumora
