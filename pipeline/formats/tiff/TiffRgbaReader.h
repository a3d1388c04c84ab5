#pragma once

#include "pipeline/formats/tiff/TiffBitmap.h"
#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <cstdint>

namespace lumora {

// Whether libtiff's RGBA interface takes the first picture and gives exactly its samples: unsigned samples of
// up to 8 bits (and the LogLuv kinds, which it converts itself) of a kind it says it can convert.
bool TiffRgbaReadsExactly(TIFF* tiff);

// Reads the first picture through libtiff's RGBA interface, as stored (not turned upright), red and blue
// in our places. width x height has been checked against the limit and the stored data before.
TBottomUpBitmap32 ReadTiffThroughRgba(TTiffMemoryFile& file, uint32_t width, uint32_t height);

} // namespace lumora
