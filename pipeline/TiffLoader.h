#pragma once

#include "pipeline/Bitmap32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// A 32-bit bitmap as the TIFF reader hands it over: rows stored bottom-up, blue in bits 0-7.
struct TBottomUpBitmap32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // the bottom row first
};

// Reads a TIFF file through libtiff's RGBA interface. Damaged strips stay black instead of failing.
TBottomUpBitmap32 LoadTiffBitmap(const std::string& fileName);

// Exchanges bits 0-7 and 16-23 of each of the width x height pixels, in place.
void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels);

// Takes size and pixels, rows turned top-down; the fourth byte stays as it came.
void AssignBottomUp(TBitmap32& target, const TBottomUpBitmap32& source);

} // namespace lumora
