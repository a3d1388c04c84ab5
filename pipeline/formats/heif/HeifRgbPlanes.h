#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifHandles.h"
#include "pipeline/formats/heif/HeifPlacement.h"

#include <cstdint>

namespace lumora {

// A picture decoded by libheif as red, green and blue planes at the depth it was coded in: what libheif
// makes of every tile of a grid and of a single picture before it interleaves and brings them to 8 bits,
// at less than the memory of the interleaved picture.
THeifImageOwner DecodeRgbPlanes(const heif_image_handle* handle);

// The planes of such a picture, checked to be readable: all of its size and one depth of 8 to 16 bits.
struct THeifRgbPlanes {
    int Width, Height, Bits;
    const uint8_t* Planes[3];
    int Strides[3];
};
THeifRgbPlanes RgbPlanesOf(const heif_image* image);

// What copied planes give the picture: its colours, opaque, or its alpha, from the red plane, the colours
// kept (libheif takes the alpha of a grid from the red of its tiles).
enum class THeifPlanesUse { Colours, Alpha };

// Copies the planes, whose top-left corner lies at (left, top) of the canvas, to where the placement puts
// each kept pixel in the picture. Deeper samples keep their top 8 bits, as libheif brings a picture down to
// 8 bits.
void CopyRgbPlanes(const THeifRgbPlanes& planes, int64_t left, int64_t top, const THeifPlacement& placement,
                   TBitmap32& picture, THeifPlanesUse use = THeifPlanesUse::Colours);

} // namespace lumora
