#pragma once

#include <cstdint>

namespace lumora {

// Every decoder checks a picture's declared size against this before it allocates, so a hostile header
// cannot make the program reserve more memory than a real photograph needs.
inline constexpr uint64_t kDefaultMaxPicturePixels = 250'000'000;
// The largest limit that may be set: far beyond any memory, and small enough that sizes derived from it
// cannot overflow.
inline constexpr uint64_t kLargestMaxPicturePixels = uint64_t(1) << 40;

uint64_t MaxPicturePixels();
void SetMaxPicturePixels(uint64_t pixels);

// Fails with a message that names the limit when width x height is negative or above the limit.
void CheckPictureSize(int64_t width, int64_t height);

} // namespace lumora
