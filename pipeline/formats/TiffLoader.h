#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

// A 32-bit bitmap as the TIFF reader hands it over: rows stored bottom-up, blue in bits 0-7.
struct TBottomUpBitmap32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // the bottom row first
};

// Reads the first picture of a TIFF held in memory through libtiff's RGBA interface. Any error libtiff
// reports fails the picture with its words, so a damaged strip never comes out as a black band; displayName
// names the file when it cannot be opened at all.
TBottomUpBitmap32 LoadTiffBitmap(std::span<const uint8_t> data, const std::string& displayName);

// Turns off libtiff's process-wide handlers, which print its warnings and errors to stderr as they are. Qt's
// TIFF reader uses them and reports a failure in its own words; LoadTiffBitmap keeps its reports per file
// anyway.
void SilenceLibtiffOutput();

// Exchanges bits 0-7 and 16-23 of each of the width x height pixels, in place.
void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels);

// Takes size and pixels, rows turned top-down; the fourth byte stays as it came.
void AssignBottomUp(TBitmap32& target, const TBottomUpBitmap32& source);

} // namespace lumora
