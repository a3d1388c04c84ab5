#include "pipeline/formats/bmp/BmpRunLength.h"

#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

constexpr uint8_t kEndOfRow = 0;
constexpr uint8_t kEndOfPicture = 1;
constexpr uint8_t kMove = 2;

TColor32 PaletteColour(const TBmpLayout& layout, unsigned index) {
    return index < layout.Palette.size() ? layout.Palette[index] : Color32(0, 0, 0);
}

// Reads runs and literal groups, handing each pixel to put(x, row, colour) with row 0 the first stored
// row. Pixels beyond the right edge are dropped, as Windows drops them.
template <typename TPut> void WalkRunLength(TPictureBytes& in, const TBmpLayout& layout, TPut&& put) {
    const int64_t rows = layout.Height;
    const uint32_t bits = layout.BitCount;
    int64_t row = 0;
    int64_t x = 0;
    // value: a colour for RLE24, else an index or, for RLE4, a pair of them used in turn.
    const auto emit = [&](TColor32 value, size_t i) {
        if (x < layout.Width) {
            TColor32 colour = value;
            if (bits == 8) colour = PaletteColour(layout, value);
            if (bits == 4) colour = PaletteColour(layout, i % 2 == 0 ? value >> 4 : value & 15);
            put(x, row, colour);
        }
        ++x;
    };
    while (row < rows) {
        if (in.Remaining() < 2)
            in.Fail("the run-length data is cut short in row " + std::to_string(row + 1) + " of " +
                    std::to_string(rows));
        const uint8_t count = in.U8();
        if (count != 0) { // a run of one colour, or of two alternating 4-bit colours
            const std::span<const uint8_t> b = in.Take(bits == 24 ? 3 : 1);
            const TColor32 value = bits == 24 ? Color32(b[2], b[1], b[0]) : b[0];
            for (size_t i = 0; i < count; ++i)
                emit(value, i);
            continue;
        }
        const uint8_t code = in.U8();
        if (code == kEndOfRow) {
            ++row;
            x = 0;
        } else if (code == kEndOfPicture) {
            return;
        } else if (code == kMove) {
            x += in.U8();
            row += in.U8();
        } else { // code pixels stored as they are, padded to a whole 16-bit word
            const size_t bytes = bits == 24 ? size_t(code) * 3 : bits == 8 ? code : (code + 1u) / 2;
            const std::span<const uint8_t> stored = in.Take(std::min(bytes, in.Remaining()));
            if (bytes % 2 != 0 && in.Remaining() > 0) in.Skip(1);
            for (size_t i = 0; i < code; ++i) {
                if (bits == 24 && i * 3 + 3 <= stored.size())
                    emit(Color32(stored[i * 3 + 2], stored[i * 3 + 1], stored[i * 3]), i);
                else if (bits == 8 && i < stored.size())
                    emit(stored[i], i);
                else if (bits == 4 && i / 2 < stored.size())
                    emit(stored[i / 2], i);
            }
        }
    }
}

} // namespace

void CheckRunLengthComplete(TPictureBytes& in, const TBmpLayout& layout) {
    WalkRunLength(in, layout, [](int64_t, int64_t, TColor32) {});
}

TBitmap32 DecodeRunLength(std::span<const uint8_t> data, const TBmpLayout& layout) {
    TPictureBytes in(data, "BMP");
    in.Seek(size_t(layout.PixelsAt));
    TBitmap32 bitmap;
    bitmap.SetSize(int(layout.Width), int(layout.Height));
    std::fill_n(bitmap.Bits(), size_t(layout.Width) * size_t(layout.Height), Color32(0, 0, 0));
    const int bottom = int(layout.Height) - 1;
    WalkRunLength(in, layout, [&](int64_t x, int64_t row, TColor32 colour) {
        if (row <= bottom) bitmap.SetPixel(int(x), layout.TopDown ? int(row) : bottom - int(row), colour);
    });
    return bitmap;
}

} // namespace lumora
