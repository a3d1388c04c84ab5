#include "pipeline/formats/PictureCopyRules.h"

#include <algorithm>

namespace lumora {

namespace {

uint8_t OverBlack(uint32_t channel, uint32_t alpha) {
    // channel * alpha / 255, rounded, without a division.
    const uint32_t t = channel * alpha + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace

TColor32 BackgroundColour(TBackground background) {
    return background == TBackground::White ? Color32(255, 255, 255) : Color32(0, 0, 0);
}

namespace {

// Each pixel that is not opaque replaced by itself drawn over the background, with alpha 255. Premultiplied
// colours are already drawn over black. Over white the background shows through by what the picture leaves:
// 255 - alpha.
void DrawEachPixelOver(TBitmap32& bitmap, TBackground background, bool premultiplied) {
    TColor32* pixel = bitmap.Bits();
    const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
    const bool white = background == TBackground::White;
    for (size_t i = 0; i < count; ++i) {
        const TColor32 c = pixel[i];
        const uint32_t alpha = AlphaComponent(c);
        if (alpha == 255) continue;
        const uint32_t shown = white ? 255 - alpha : 0;
        const auto over = [&](uint32_t channel) {
            const uint32_t overBlack = premultiplied ? channel : OverBlack(channel, alpha);
            return uint8_t(std::min<uint32_t>(255, overBlack + shown));
        };
        pixel[i] = Color32(over(RedComponent(c)), over(GreenComponent(c)), over(BlueComponent(c)));
    }
}

} // namespace

void DrawOverBackground(TBitmap32& bitmap, TBackground background) {
    DrawEachPixelOver(bitmap, background, false);
}

void DrawPremultipliedOverBackground(TBitmap32& bitmap, TBackground background) {
    DrawEachPixelOver(bitmap, background, true);
}

} // namespace lumora
