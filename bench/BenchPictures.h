#pragma once

#include "pipeline/core/Bitmap32.h"

#include <random>

namespace lumora::bench {

// A picture with the make-up of a photograph: smooth gradients with a little noise, so that neighbouring
// pixels are alike.
inline TBitmap32 Photo(int width, int height) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    std::minstd_rand random(1);
    for (int y = 0; y < height; ++y) {
        TColor32* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 5);
            row[x] = Color32(uint8_t(40 + x * 150 / width + noise), uint8_t(60 + y * 120 / height + noise),
                             uint8_t(30 + (x + y) * 100 / (width + height) + noise));
        }
    }
    return picture;
}

inline TBitmap32 Photo24MP() {
    return Photo(6000, 4000);
}

} // namespace lumora::bench
