#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/tiff/TiffBitmap.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// Reads the first picture of a TIFF held in memory whole, or fails with a message. Samples of up to 8 bits go
// through libtiff's RGBA interface; deeper, signed and floating-point samples through its strip and tile
// interface, scaled exactly to 8 bits. Sizes, layout and the stored data are checked before anything is
// allocated for the pixels. A report of libtiff about a tag it could not use, or a codec's warning that
// leaves the pixels whole, is no failure; an error while decoding, or data that ends early, is, so a damaged
// strip never comes out as a black band. displayName names the file when it cannot be opened at all.
TBottomUpBitmap32 LoadTiffBitmap(std::span<const uint8_t> data, const std::string& displayName);

// Turns off libtiff's process-wide handlers, which print its warnings and errors to stderr as they are. Qt's
// TIFF reader uses them and reports a failure in its own words; LoadTiffBitmap keeps its reports per file
// anyway.
void SilenceLibtiffOutput();

// Exchanges bits 0-7 and 16-23 of each of the width x height pixels, in place.
void SwapRedBlue(int32_t width, int32_t height, uint32_t* pixels);

// Takes size and pixels, rows turned top-down in the source's own memory; the fourth byte stays as it came.
void AssignBottomUp(TBitmap32& target, TBottomUpBitmap32&& source);

} // namespace lumora
