#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Windows metafile, placeable or not, played onto a picture of the size its header gives (the placeable
// header's box at 96 pixels per inch, else the first window extent) and copied by the metafile rule.
// Records we do not know are skipped; a damaged record is skipped; a record that runs past the file ends
// the playing with what was drawn so far.
TBitmap32 DecodeWmf(std::span<const uint8_t> data);

} // namespace lumora
