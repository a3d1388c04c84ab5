#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace lumora {

// Decodes a PNG stream row by row straight into 8-bit pixels with their alpha, whatever the file's depth
// and colour type, so a picture costs its 4 bytes a pixel and little more. The chunk list is checked first.
TBitmap32 DecodePng(std::span<const uint8_t> data);

// The same picture drawn over the background (black as designed), as a photo with transparent parts is
// processed. A 16-bit picture with alpha is drawn at 16 bits and rounded once, as Qt draws such pictures, one
// row at a time.
TBitmap32 DecodePngOverBackground(std::span<const uint8_t> data, TBackground background = TBackground::Black);

// A picture at 16 bits a sample: red, green, blue and alpha (65535 where the file has no alpha) of each pixel in
// this machine's order, rows top-down: the layout of Qt's 64-bit formats.
struct TWidePicture {
    int Width = 0, Height = 0;
    bool Alpha = false;
    std::vector<uint16_t> Samples;
};

// The picture as Qt's reader gives it: 16-bit samples stay 16-bit (for drawing that needs their precision,
// such as an icon's), anything else as 8-bit colours with alpha.
std::variant<TBitmap32, TWidePicture> DecodePngAsQtReadsIt(std::span<const uint8_t> data);

} // namespace lumora
