#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <QImage>
#include <cstdint>
#include <span>

namespace lumora {

// Decodes a PNG stream row by row straight into 8-bit pixels with their alpha, whatever the file's depth
// and colour type, so a picture costs its 4 bytes a pixel and little more. The chunk list is checked first.
TBitmap32 DecodePng(std::span<const uint8_t> data);

// The same picture drawn over the background (black as designed), as a photo with transparent parts is
// processed. A 16-bit picture with alpha is drawn at 16 bits and rounded once, as Qt draws such pictures, one
// row at a time.
TBitmap32 DecodePngOverBackground(std::span<const uint8_t> data, TBackground background = TBackground::Black);

// The picture in the format Qt's reader gives: 16-bit samples stay 16-bit (for drawing that needs their
// precision, such as an icon's), anything else as 8-bit colours with alpha.
QImage DecodePngAsQtReadsIt(std::span<const uint8_t> data);

} // namespace lumora
