#pragma once

// Decoders that replaced Qt's reader are held to the pixels it gave: the reference path, and the comparison.
#include "pipeline/core/Bitmap32.h"
#include "pipeline/drawing/QtImageDecoder.h"
#include "pipeline/drawing/QtPictureCopyRules.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "tests/pipeline/ModernFormatComparison.h"

#include <gtest/gtest.h>
#include <vector>

namespace lumora::test {

// The picture as the old path read it: Qt's reader, the copy into a bitmap, transparent parts over black.
inline TBitmap32 ThroughQt(const std::vector<uint8_t>& file, const char* format) {
    TBitmap32 bitmap = CopyDecodedBitmap(DecodeWithQt(file, format));
    DrawOverBackground(bitmap);
    return bitmap;
}

} // namespace lumora::test
