#pragma once

#include <cstdint>
#include <tiffio.h>

namespace lumora {

// More samples per pixel than any photograph or scan carries; a header that declares more is damaged or
// hostile (libtiff would size each strip buffer by it).
inline constexpr uint16_t kMostTiffSamplesPerPixel = 64;

// Fails with "Cannot decode the TIFF picture: ..." when the first directory declares what no sound file has:
// a compression libtiff cannot decode, samples per pixel or bits per sample out of range, tiles of no
// pixels or of more pixels than the picture limit.
void CheckTiffLayout(TIFF* tiff);

} // namespace lumora
