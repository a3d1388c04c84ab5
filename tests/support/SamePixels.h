#pragma once

#include "pipeline/core/Bitmap32.h"

namespace lumora::test {

// Whether two bitmaps have the same size and the same pixels.
inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

} // namespace lumora::test
