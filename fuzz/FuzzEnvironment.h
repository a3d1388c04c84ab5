#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora::fuzz {

// Pictures above this many pixels are refused while fuzzing, so each input stays fast and small in memory;
// the refusal itself is exercised by every header that declares more.
inline constexpr uint64_t kFuzzMaxPicturePixels = 1u << 18;

// Sets up what the decoders need once per process: an offscreen QGuiApplication (fonts, painting) and the
// smaller picture size limit.
void PrepareFuzzEnvironment();

// Decodes one input: a clear error is a fine outcome; a picture above the size limit aborts the run.
int FuzzDecoder(const uint8_t* data, size_t size, TBitmap32 (*decode)(std::span<const uint8_t>));

} // namespace lumora::fuzz
