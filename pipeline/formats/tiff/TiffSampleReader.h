#pragma once

#include "pipeline/formats/tiff/TiffBitmap.h"
#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <cstdint>

namespace lumora {

// Reads the first picture sample by sample through libtiff's strip and tile interface, which undoes the
// codec and the predictor, and scales each sample exactly to 8 bits: the way for the pictures libtiff's RGBA
// interface refuses or reads inexactly (samples deeper than 8 bits, signed or floating point, planes apart
// with extra samples). Strips are read a row at a time, tiles a tile at a time, so the memory beyond the
// result stays small. width x height has been checked against the limit and the stored data before.
TBottomUpBitmap32 ReadTiffSamples(TTiffMemoryFile& file, uint32_t width, uint32_t height);

} // namespace lumora
