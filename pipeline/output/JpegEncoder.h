#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <cstdint>
#include <vector>

namespace lumora {

// The whole JFIF stream of the picture at 24 bits (alpha dropped, nothing blended): baseline, the standard
// tables scaled for quality (1 to 100), 4:2:0, float DCT, standard Huffman tables. Built in memory so nothing
// is written until it is complete.
std::vector<uint8_t> EncodeJpeg(const TBitmap32& picture, int quality = kDesignJpegQuality);

} // namespace lumora
