/*
 * Turns uncompressed and bit-field rows into a 32-bit bitmap with the top row first. The layout
 * gives one set of channel masks for the whole picture; each stored row then goes through the
 * palette at up to 8 bits per pixel, or is unpacked directly above that. Rows are read by offset
 * alone, so the layout must come from ReadBmpLayout or ReadDibLayout over the same bytes, which
 * refuse pixel data that is cut short.
 */
#include "pipeline/formats/bmp/BmpPixels.h"

#include <bit>

namespace lumora {

namespace {

// One channel of a packed pixel, brought to 8 bits.
class TChannel {
  public:
    // A zero mask is kept away from the shift: it has 32 trailing zeros, and shifting a 32-bit
    // value that far is undefined. 0x7C00 gives shift 10 and 5 bits.
    explicit TChannel(uint32_t mask)
        : FMask(mask), FShift(mask == 0 ? 0 : std::countr_zero(mask)),
          FBits(mask == 0 ? 0 : 32 - std::countl_zero(mask >> FShift)) {}

    bool Present() const { return FMask != 0; }

    // Channels wider than 8 bits lose their low bits and narrower ones are shifted up, so a 5-bit
    // 16 becomes 128; an absent channel gives 0.
    uint8_t Level(uint32_t pixel) const {
        const uint32_t value = (pixel & FMask) >> FShift;
        return uint8_t(FBits >= 8 ? value >> (FBits - 8) : value << (8 - FBits));
    }

  private:
    uint32_t FMask;
    int FShift;
    int FBits;
};

struct TPixelMasks {
    TChannel Red, Green, Blue, Alpha;

    TColor32 Colour(uint32_t pixel) const {
        return Color32(Red.Level(pixel), Green.Level(pixel), Blue.Level(pixel),
                       Alpha.Present() ? Alpha.Level(pixel) : 255);
    }
};

// Uncompressed 16-bit pixels are 5-5-5 with the top bit unused; 32-bit ones carry their fourth byte.
TBmpMasks PackedMasks(const TBmpLayout& layout) {
    if (layout.Encoding == TBmpEncoding::BitFields) return layout.Masks;
    if (layout.BitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, layout.FourthByteIsAlpha ? 0xFF000000u : 0};
}

void DecodeIndexedRow(const uint8_t* row, const TBmpLayout& layout, TColor32* out) {
    const uint32_t bits = layout.BitCount;
    const unsigned perByte = 8 / bits;
    const unsigned lowMask = (1u << bits) - 1;
    for (int64_t x = 0; x < layout.Width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned shift = 8 - bits * (unsigned(x % perByte) + 1);
        const unsigned index = (row[x / perByte] >> shift) & lowMask;
        // The palette may hold fewer entries than the depth allows; an index past its end comes
        // out black.
        out[x] = index < layout.Palette.size() ? layout.Palette[index] : Color32(0, 0, 0);
    }
}

void DecodePackedRow(const uint8_t* row, const TBmpLayout& layout, const TPixelMasks& masks, TColor32* out) {
    for (int64_t x = 0; x < layout.Width; ++x) {
        if (layout.BitCount == 24) {
            const uint8_t* p = row + x * 3;
            out[x] = Color32(p[2], p[1], p[0]);
        } else if (layout.BitCount == 16) {
            const uint8_t* p = row + x * 2;
            out[x] = masks.Colour(uint32_t(p[0] | (p[1] << 8)));
        } else {
            const uint8_t* p = row + x * 4;
            out[x] = masks.Colour(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                  (uint32_t(p[3]) << 24));
        }
    }
}

} // namespace

TBitmap32 DecodeBmpRows(std::span<const uint8_t> data, const TBmpLayout& layout) {
    const TBmpMasks declared = PackedMasks(layout);
    const TPixelMasks masks{TChannel(declared.Red), TChannel(declared.Green), TChannel(declared.Blue),
                            TChannel(declared.Alpha)};
    const uint64_t rowBytes = BmpRowBytes(layout.Width, layout.BitCount);
    TBitmap32 bitmap;
    bitmap.SetSize(int(layout.Width), int(layout.Height));
    for (int64_t stored = 0; stored < layout.Height; ++stored) {
        const uint8_t* row = data.data() + layout.PixelsAt + uint64_t(stored) * rowBytes;
        // Bottom-up, the first of 3 stored rows lands on y = 2.
        const int y = int(layout.TopDown ? stored : layout.Height - 1 - stored);
        if (layout.BitCount <= 8)
            DecodeIndexedRow(row, layout, bitmap.ScanLine(y));
        else
            DecodePackedRow(row, layout, masks, bitmap.ScanLine(y));
    }
    return bitmap;
}

} // namespace lumora
