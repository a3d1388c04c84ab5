#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <vector>

namespace lumora {

inline constexpr int kJpegQuality = 95;

// The whole JFIF stream of the picture at 24 bits (alpha dropped, nothing blended): baseline, quality 95,
// 4:2:0, float DCT, standard Huffman tables. Built in memory so nothing is written until it is complete.
std::vector<uint8_t> EncodeJpeg(const TBitmap32& picture);

} // namespace lumora
