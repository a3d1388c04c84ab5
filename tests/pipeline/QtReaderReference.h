#pragma once

// Decoders that replaced Qt's reader are held to the pixels it gave: the reference path, and the comparison.
#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/QtImageDecoder.h"

#include <gtest/gtest.h>
#include <vector>

namespace lumora::test {

// The picture as the old path read it: Qt's reader, the copy into a bitmap, transparent parts over black.
inline TBitmap32 ThroughQt(const std::vector<uint8_t>& file, const char* format) {
    TBitmap32 bitmap = CopyDecodedBitmap(DecodeWithQt(file, format));
    DrawOverBlack(bitmap);
    return bitmap;
}

inline testing::AssertionResult SamePixels(const TBitmap32& seen, const TBitmap32& expected) {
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
