#include "pipeline/core/Bitmap32.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace lumora {

namespace {

// A camera picture spans tens of thousands of 4 KiB pages, each faulted in on its first write; in 2 MiB
// pages it takes a few dozen faults. Where the system gives large pages only on request, ask for them.
void AskForLargePages(void* block, size_t bytes) {
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    if (bytes < 4 * kLargePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE); // a refusal changes nothing
}

} // namespace

TBitmap32::TBitmap32() : FResampler(std::make_unique<TNearestResampler>()) {}

TBitmap32::TBitmap32(const TBitmap32& other) : TBitmap32() {
    Assign(&other);
}

TBitmap32::TBitmap32(TBitmap32&& other) noexcept : TBitmap32() {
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
    if (source->PixelCount() != PixelCount()) SetSize(source->FWidth, source->FHeight);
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
    CheckPictureSize(width, height);
    FBits.reset();
    FWidth = FHeight = 0;
    if (width == 0 || height == 0) return;
    FBits.reset(static_cast<TColor32*>(std::calloc(size_t(width) * size_t(height), sizeof(TColor32))));
    if (!FBits)
        throw ELumoraError("Out of memory for a picture of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
    AskForLargePages(FBits.get(), size_t(width) * size_t(height) * sizeof(TColor32));
    FWidth = width;
    FHeight = height;
}

void TBitmap32::TFreeDeleter::operator()(TColor32* bits) const {
    std::free(bits);
}

} // namespace lumora
