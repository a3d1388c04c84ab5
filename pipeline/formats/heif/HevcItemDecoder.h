#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifItems.h"

#include <optional>

namespace lumora {

// An opaque HEVC coded item decoded by libde265 as libheif's own HEVC decoder drives it, and converted from
// its samples straight into the picture as seen (after the item's crop, rotation and mirror) with libheif's
// colours. The samples are copied out and the decoder freed before the picture is allocated: libde265 keeps
// buffers of its own several times the samples' size while it decodes. None for what libheif is left to
// decode: monochrome, planes of different depths, a colour matrix ConvertsAsLibheif does not take, unit
// lengths other than the four bytes libheif reads. A sequence parameter set declaring a size over the pixel
// limit is refused before decoding; a missing configuration or data, a unit cut short or a stream that gives
// no picture fail with "Cannot decode the HEIF/AVIF picture: ...".
std::optional<TBitmap32> DecodeOpaqueHevcItem(const THeifItem& item);

} // namespace lumora
