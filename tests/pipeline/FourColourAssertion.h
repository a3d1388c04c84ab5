#pragma once

#include "FormatFixtures.h"

#include <gtest/gtest.h>

namespace lumora::test {

// Whether a picture shows FourColourBitmap stretched over it, sampled at the centres of its quarters.
inline testing::AssertionResult ShowsFourColours(const TBitmap32& picture) {
    const TBitmap32 expected = FourColourBitmap();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const int x = picture.Width() * (2 * column + 1) / 4, y = picture.Height() * (2 * row + 1) / 4;
            if (picture.Pixel(x, y) != expected.Pixel(column, row))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << picture.Pixel(x, y);
        }
    return testing::AssertionSuccess();
}

} // namespace lumora::test
