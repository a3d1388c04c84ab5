/*
 * Compares two pictures and stops at the first difference, giving its place and both values, so
 * that a failed expectation can be traced.
 */
#pragma once

#include "pipeline/core/Bitmap32.h"

#include <gtest/gtest.h>

namespace lumora::test {

// Whether two pictures are the same, byte for byte; the first difference otherwise.
inline testing::AssertionResult SamePixels(const TBitmap32& seen, const TBitmap32& expected) {
    // The sizes must agree first: the loops run over the bounds of `seen` and read `expected` at
    // the same coordinates.
    if (seen.Width() != expected.Width() || seen.Height() != expected.Height())
        return testing::AssertionFailure() << "size " << seen.Width() << " x " << seen.Height() << " for "
                                           << expected.Width() << " x " << expected.Height();
    for (int y = 0; y < seen.Height(); ++y)
        for (int x = 0; x < seen.Width(); ++x)
            if (seen.Pixel(x, y) != expected.Pixel(x, y))
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                   << seen.Pixel(x, y) << " for " << expected.Pixel(x, y);
    return testing::AssertionSuccess();
}

} // namespace lumora::test
