#pragma once

#include "pipeline/core/CustomResampler.h"
#include "pipeline/core/PixelMemory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lumora {

using TColor32 = uint32_t; // alpha bits 24-31, red 16-23, green 8-15, blue 0-7

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr uint8_t AlphaComponent(TColor32 c) {
    return uint8_t(c >> 24);
}
constexpr uint8_t RedComponent(TColor32 c) {
    return uint8_t(c >> 16);
}
constexpr uint8_t GreenComponent(TColor32 c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t BlueComponent(TColor32 c) {
    return uint8_t(c);
}

enum class TDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum class TCombineMode { cmBlend, cmMerge };
enum class TWrapMode { wmClamp, wmRepeat, wmMirror };

struct TFont {
    std::string Name = "Tahoma";
    int Size = 8;
    TColor32 Color = Color32(0, 0, 0);
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TFont&) const = default;
};

// The picture type of the pipeline: 32-bit pixels, rows top-down, drawing settings and an owned resampler.
class TBitmap32 {
  public:
    TBitmap32();
    TBitmap32(const TBitmap32& other);
    TBitmap32& operator=(const TBitmap32& other);
    // A moved-from bitmap is a valid bitmap: it holds what the target held (an empty one for construction).
    TBitmap32(TBitmap32&& other) noexcept;
    TBitmap32& operator=(TBitmap32&& other) noexcept;
    void Swap(TBitmap32& other) noexcept;
    // Exchanges only size and pixels; settings, font and resampler stay with each bitmap.
    void SwapPixels(TBitmap32& other) noexcept;
    ~TBitmap32() = default;

    // Copies size, pixels, settings, font and the resampler with its kernel. A null source clears to 0x0
    // and keeps this bitmap's resampler.
    void Assign(const TBitmap32* source);
    // Copies the drawing settings, font and resampler of source, not its size or pixels.
    void AssignSettings(const TBitmap32& source);

    // New size with every pixel zero. Fails with a clear message when the size is negative or too large.
    void SetSize(int width, int height);
    // The same with the pixels left as found (an earlier picture's, possibly), for a caller that writes every
    // pixel before any is read: it saves clearing a large picture's memory.
    void SetSizeForOverwrite(int width, int height);
    void Clear() { SetSize(0, 0); }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TColor32* Bits() { return FBits.get(); }
    const TColor32* Bits() const { return FBits.get(); }
    TColor32* ScanLine(int y) { return Bits() + size_t(y) * size_t(FWidth); }
    const TColor32* ScanLine(int y) const { return Bits() + size_t(y) * size_t(FWidth); }
    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }

    const TCustomResampler& Resampler() const { return *FResampler; }
    void SetResampler(std::unique_ptr<TCustomResampler> resampler) { FResampler = std::move(resampler); }

    TDrawMode DrawMode = TDrawMode::dmOpaque;
    TCombineMode CombineMode = TCombineMode::cmBlend;
    TWrapMode WrapMode = TWrapMode::wmClamp;
    uint8_t MasterAlpha = 255;
    TColor32 OuterColor = 0;
    TFont Font;

  private:
    struct TPixelsDeleter {
        size_t Capacity; // zero in a default-made deleter, which holds nothing
        void operator()(TColor32* bits) const;
    };

    size_t PixelCount() const { return size_t(FWidth) * size_t(FHeight); }
    void Allocate(int width, int height, TPixelContents contents);

    int FWidth = 0;
    int FHeight = 0;
    std::unique_ptr<TColor32[], TPixelsDeleter> FBits; // from AllocatePixels
    std::unique_ptr<TCustomResampler> FResampler;
};

// A picture with more than one reader and no writer: the window's previews keep the pictures a batch reads
// and builds instead of copying them.
using TSharedBitmap = std::shared_ptr<const TBitmap32>;

} // namespace lumora
