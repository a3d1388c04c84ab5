#include "pipeline/formats/web/GifDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/web/GifLayout.h"
#include "pipeline/formats/web/GifLzwDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lumora {

namespace {

constexpr TColor32 kBlack = Color32(0, 0, 0), kWhite = Color32(255, 255, 255);

using TGifPalette = std::array<TColor32, 256>;

// A screen of no width or height takes the first frame's extent instead.
int64_t CanvasSide(uint32_t screen, uint32_t frameStart, uint32_t frameSize) {
    return screen > 0 ? screen : int64_t(frameStart) + frameSize;
}

// The colour each index shows as, transparent ones already drawn over the background. Readers differ on
// indices past the colour table; common ones show them white, or transparent in a picture that has a
// transparent colour, and with no table at all show black up to the size the screen declares.
TGifPalette PaletteOf(const TGifLayout& layout, TColor32 background) {
    const std::span<const uint8_t> table =
        layout.LocalColours.empty() ? layout.GlobalColours : layout.LocalColours;
    const size_t entries = table.size() / 3;
    const size_t darkUpTo = table.empty() ? (size_t(2) << layout.ScreenTableSizeField) : entries - 1;
    const TColor32 beyond = layout.TransparentIndex ? background : kWhite;
    TGifPalette palette;
    for (size_t index = 0; index < palette.size(); ++index) {
        if (index < entries)
            palette[index] = Color32(table[3 * index], table[3 * index + 1], table[3 * index + 2]);
        else
            palette[index] = index <= darkUpTo ? kBlack : beyond;
    }
    if (layout.TransparentIndex) palette[*layout.TransparentIndex] = background;
    return palette;
}

// The screen around the frame shows the background colour, looked up as the frame's pixels are; it is
// transparent, drawn over the background, when the frame has a transparent colour or the file no global
// table.
TColor32 BackgroundOf(const TGifLayout& layout, const TGifPalette& palette, TColor32 background) {
    if (layout.TransparentIndex || layout.GlobalColours.empty()) return background;
    return palette[layout.BackgroundIndex];
}

// The frame row each coded row lands on: an interlaced frame codes every 8th row from 0, every 8th from 4,
// every 4th from 2, then every 2nd from 1.
class TGifRowOrder {
  public:
    TGifRowOrder(uint32_t height, bool interlaced) : FHeight(height), FInterlaced(interlaced) {}
    uint32_t Next() {
        if (!FInterlaced) return FRow++;
        static constexpr std::array<uint32_t, 4> kStart{0, 4, 2, 1}, kStep{8, 8, 4, 2};
        while (FRow >= FHeight)
            FRow = kStart[++FPass];
        const uint32_t row = FRow;
        FRow += kStep[FPass];
        return row;
    }

  private:
    uint32_t FHeight;
    bool FInterlaced;
    uint32_t FPass = 0, FRow = 0;
};

} // namespace

TBitmap32 DecodeGif(std::span<const uint8_t> data, TBackground background) {
    const TGifLayout layout = ReadGifLayout(data);
    const int64_t width = CanvasSide(layout.ScreenWidth, layout.FrameLeft, layout.FrameWidth);
    const int64_t height = CanvasSide(layout.ScreenHeight, layout.FrameTop, layout.FrameHeight);
    CheckPictureSize(width, height);
    // The whole frame is decoded, even where it lies off the screen, so its size bounds the work.
    CheckPictureSize(layout.FrameWidth, layout.FrameHeight);
    if (width == 0 || height == 0) throw ELumoraError("Cannot decode the GIF picture: it has no pixels");

    const TColor32 backgroundColour = BackgroundColour(background);
    const TGifPalette palette = PaletteOf(layout, backgroundColour);
    TBitmap32 bitmap;
    bitmap.SetSizeForOverwrite(int(width), int(height));
    const bool frameCoversCanvas = layout.FrameLeft == 0 && layout.FrameTop == 0 &&
                                   layout.FrameWidth >= width && layout.FrameHeight >= height;
    if (!frameCoversCanvas)
        std::fill_n(bitmap.Bits(), size_t(width) * size_t(height),
                    BackgroundOf(layout, palette, backgroundColour));

    // The part of each frame row that lies on the canvas.
    const int64_t visibleWidth = std::clamp<int64_t>(width - layout.FrameLeft, 0, layout.FrameWidth);
    TGifLzwDecoder lzw(data.subspan(layout.ImageDataAt));
    TGifRowOrder order(layout.FrameHeight, layout.Interlaced);
    std::vector<uint8_t> row(layout.FrameWidth);
    for (uint32_t coded = 0; coded < layout.FrameHeight; ++coded) {
        lzw.Read(row);
        const int64_t y = int64_t(layout.FrameTop) + order.Next();
        if (y >= height || visibleWidth == 0) continue;
        TColor32* const out = bitmap.ScanLine(int(y)) + layout.FrameLeft;
        for (int64_t x = 0; x < visibleWidth; ++x)
            out[x] = palette[row[size_t(x)]];
    }
    return bitmap;
}

} // namespace lumora
