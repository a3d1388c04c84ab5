/*
 * Manages the pixel block of a picture and copies, moves and resizes it along with the drawing
 * settings. Both SetSize variants get their block through Allocate, copies go through Assign, and
 * moves are swaps. Width and height stay zero unless a block is held, which Empty and the copying
 * rely on.
 */
#include "pipeline/core/Bitmap32.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/NearestResampler.h"
#include "pipeline/core/PictureLimits.h"

#include <cstdint>
#include <cstring>

namespace lumora {

TBitmap32::TBitmap32() : FResampler(std::make_unique<TNearestResampler>()) {}

TBitmap32::TBitmap32(const TBitmap32& other) : TBitmap32() {
    Assign(&other);
}

TBitmap32::TBitmap32(TBitmap32&& other) noexcept : TBitmap32() {
    // The source is left with the default settings and resampler just made here, so it stays
    // usable.
    Swap(other);
}

TBitmap32& TBitmap32::operator=(TBitmap32&& other) noexcept {
    Swap(other);
    return *this;
}

void TBitmap32::Swap(TBitmap32& other) noexcept {
    std::swap(DrawMode, other.DrawMode);
    std::swap(CombineMode, other.CombineMode);
    std::swap(WrapMode, other.WrapMode);
    std::swap(MasterAlpha, other.MasterAlpha);
    std::swap(OuterColor, other.OuterColor);
    std::swap(Font, other.Font);
    SwapPixels(other);
    std::swap(FResampler, other.FResampler);
}

void TBitmap32::SwapPixels(TBitmap32& other) noexcept {
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    // The swap takes each block's deleter along, so its capacity stays with the right block.
    std::swap(FBits, other.FBits);
}

TBitmap32& TBitmap32::operator=(const TBitmap32& other) {
    if (this != &other) Assign(&other);
    return *this;
}

void TBitmap32::Assign(const TBitmap32* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Only the pixel count decides whether the block is kept: a 300 x 400 source fits the block of
    // a 400 x 300 picture, and just the two sizes below change.
    if (source->PixelCount() != PixelCount()) SetSizeForOverwrite(source->FWidth, source->FHeight);
    FWidth = source->FWidth;
    FHeight = source->FHeight;
    if (PixelCount() != 0) std::memcpy(Bits(), source->Bits(), PixelCount() * sizeof(TColor32));
    AssignSettings(*source);
}

void TBitmap32::AssignSettings(const TBitmap32& source) {
    DrawMode = source.DrawMode;
    CombineMode = source.CombineMode;
    WrapMode = source.WrapMode;
    MasterAlpha = source.MasterAlpha;
    OuterColor = source.OuterColor;
    Font = source.Font;
    FResampler = source.FResampler->Clone();
}

void TBitmap32::SetSize(int width, int height) {
    Allocate(width, height, TPixelContents::Zeroed);
}

void TBitmap32::SetSizeForOverwrite(int width, int height) {
    Allocate(width, height, TPixelContents::Unspecified);
}

void TBitmap32::Allocate(int width, int height, TPixelContents contents) {
    // Checked before the old block goes, so a refused size leaves the picture as it was.
    CheckPictureSize(width, height);
    FBits.reset(); // the old block may be the one the new size gets
    // Zero until the new block is held: a failed allocation then leaves an empty picture, and 5 x
    // 0 ends as 0 x 0.
    FWidth = FHeight = 0;
    if (width == 0 || height == 0) return;
    size_t capacity = 0;
    TColor32* bits = AllocatePixels(size_t(width) * size_t(height), contents, capacity);
    if (bits == nullptr)
        throw ELumoraError("Out of memory for a picture of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
    FBits = std::unique_ptr<TColor32[], TPixelsDeleter>(bits, TPixelsDeleter{capacity});
    FWidth = width;
    FHeight = height;
}

void TBitmap32::TPixelsDeleter::operator()(TColor32* bits) const {
    ReleasePixels(bits, Capacity);
}

} // namespace lumora
