/*
 * Copies and sizes a bitmap; both copy operations go through Assign, which clones the resampler
 * because each bitmap owns its own.
 */
#include "pipeline/Bitmap32.h"

#include "pipeline/LumoraError.h"
#include "pipeline/PictureLimits.h"

namespace lumora {

TBitmap32::TBitmap32() : FResampler(std::make_unique<TNearestResampler>()) {}

TBitmap32::TBitmap32(const TBitmap32& other) : TBitmap32() {
    Assign(&other);
}

TBitmap32& TBitmap32::operator=(const TBitmap32& other) {
    if (this != &other) Assign(&other);
    return *this;
}

void TBitmap32::Assign(const TBitmap32* source) {
    // A null source empties the bitmap.
    if (source == nullptr) {
        Clear();
        return;
    }
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    FBits = source->FBits;
    DrawMode = source->DrawMode;
    CombineMode = source->CombineMode;
    WrapMode = source->WrapMode;
    MasterAlpha = source->MasterAlpha;
    OuterColor = source->OuterColor;
    Font = source->Font;
    FResampler = source->FResampler->Clone();
}

void TBitmap32::SetSize(int width, int height) {
    // Checked before any member changes.
    CheckPictureSize(width, height);
    // A size of 0x5 becomes 0x0, so an empty bitmap has both sides 0.
    if (width == 0 || height == 0) width = height = 0;
    // The old pixels are dropped, not scaled, and each new one starts as 0.
    FBits.assign(size_t(width) * size_t(height), 0);
    FBits.shrink_to_fit();
    FWidth = width;
    FHeight = height;
}

} // namespace lumora
