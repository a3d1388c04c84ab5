#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <span>

namespace lumora {

// Enhanced metafile, played onto a picture of its frame's size at 96 pixels per inch and copied by the
// metafile rule. Records we do not know are skipped; a damaged record is skipped; a record that runs past
// the file ends the playing with what was drawn so far.
TBitmap32 DecodeEmf(std::span<const uint8_t> data);

} // namespace lumora
