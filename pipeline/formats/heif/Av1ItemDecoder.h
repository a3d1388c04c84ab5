#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifItems.h"

#include <optional>

namespace lumora {

// An opaque AV1 coded item decoded by dav1d, as libheif's own AV1 decoder reads it, and converted from its
// samples straight into the picture as seen (after the item's crop, rotation and mirror) with libheif's
// colours: libheif would hold the picture's planes at their depth and once more in red, green and blue, and
// dav1d a frame's coefficients, beside the picture. The decoder is closed once its frame is out, and the
// frame, at 16 bits a sample beyond 8 bits, handed back row by row as it is converted, so that the picture
// takes its place rather than adds to it. None for samples
// libheif is left to convert (monochrome, or a colour matrix ConvertsAsLibheif does not take). dav1d refuses
// a frame over the pixel limit before allocating it. Fails with "Cannot decode the HEIF/AVIF picture: ..."
// when the item has no configuration or data, or its stream cannot be decoded.
std::optional<TBitmap32> DecodeOpaqueAv1Item(const THeifItem& item);

} // namespace lumora
