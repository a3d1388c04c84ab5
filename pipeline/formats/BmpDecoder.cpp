#include "pipeline/formats/BmpDecoder.h"

#include "pipeline/formats/BmpLayout.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/QtImageDecoder.h"

#include <cstdlib>

namespace lumora {

namespace {

// Qt reads an uncompressed 32-bit bitmap as opaque and drops the fourth byte; put it back from the file.
void RestoreFourthByte(std::span<const uint8_t> data, const TBmpLayout& layout, TBitmap32& bitmap) {
    if (layout.HeaderSize < 40 || layout.BitCount != 32 || layout.Compression != kBmpUncompressed ||
        layout.Width != bitmap.Width() || std::abs(layout.Height) != bitmap.Height())
        return;
    // The layout was checked to hold every row.
    const size_t rowBytes = size_t(layout.Width) * 4;
    for (int row = 0; row < bitmap.Height(); ++row) {
        const int y =
            layout.Height > 0 ? bitmap.Height() - 1 - row : row; // positive height: stored bottom-up
        const uint8_t* src = data.data() + layout.PixelsAt + size_t(row) * rowBytes;
        TColor32* dst = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            dst[x] = (dst[x] & 0x00FFFFFFu) | (TColor32(src[size_t(x) * 4 + 3]) << 24);
    }
}

} // namespace

TBitmap32 DecodeBmp(std::span<const uint8_t> data) {
    const TBmpLayout layout = ReadBmpLayout(data);
    TBitmap32 bitmap = CopyDecodedBitmap(DecodeWithQt(data, "bmp"));
    RestoreFourthByte(data, layout, bitmap);
    return bitmap;
}

} // namespace lumora
