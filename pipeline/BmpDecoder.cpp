#include "pipeline/BmpDecoder.h"

#include "pipeline/PictureCopyRules.h"
#include "pipeline/PictureLimits.h"
#include "pipeline/QtImageDecoder.h"

#include <cstdlib>

namespace lumora {

namespace {

uint32_t ReadLe(std::span<const uint8_t> data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | data[at + size_t(i)];
    return value;
}

constexpr size_t kFileHeader = 14;

// Qt gives up on a bitmap too large to allocate with a bare "Unable to read image data"; the declared size
// is checked first so the message names the limit. The old OS/2 header stores its sides in 16 bits.
void CheckDeclaredSize(std::span<const uint8_t> data) {
    if (data.size() < kFileHeader + 4) return;
    const uint32_t headerSize = ReadLe(data, kFileHeader, 4);
    if (headerSize == 12 && data.size() >= kFileHeader + 8)
        CheckPictureSize(ReadLe(data, 18, 2), ReadLe(data, 20, 2));
    else if (headerSize >= 40 && data.size() >= kFileHeader + 12)
        CheckPictureSize(std::abs(int64_t(int32_t(ReadLe(data, 18, 4)))),
                         std::abs(int64_t(int32_t(ReadLe(data, 22, 4)))));
}

// Qt reads an uncompressed 32-bit bitmap as opaque and drops the fourth byte; put it back from the file.
void RestoreFourthByte(std::span<const uint8_t> data, TBitmap32& bitmap) {
    constexpr uint32_t kBiRgb = 0;
    if (data.size() < kFileHeader + 20 || ReadLe(data, kFileHeader, 4) < 40) return;
    const size_t pixelsAt = ReadLe(data, 10, 4);
    const int32_t width = int32_t(ReadLe(data, 18, 4));
    const int32_t height = int32_t(ReadLe(data, 22, 4));
    const uint32_t bitCount = ReadLe(data, 28, 2);
    const uint32_t compression = ReadLe(data, 30, 4);
    if (bitCount != 32 || compression != kBiRgb || width != bitmap.Width() ||
        std::abs(int64_t(height)) != bitmap.Height())
        return;
    const size_t rowBytes = size_t(width) * 4;
    if (pixelsAt > data.size() || (data.size() - pixelsAt) / rowBytes < size_t(bitmap.Height())) return;
    for (int row = 0; row < bitmap.Height(); ++row) {
        const int y = height > 0 ? bitmap.Height() - 1 - row : row; // positive height: stored bottom-up
        const uint8_t* src = data.data() + pixelsAt + size_t(row) * rowBytes;
        TColor32* dst = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            dst[x] = (dst[x] & 0x00FFFFFFu) | (TColor32(src[size_t(x) * 4 + 3]) << 24);
    }
}

} // namespace

TBitmap32 DecodeBmp(std::span<const uint8_t> data) {
    CheckDeclaredSize(data);
    TBitmap32 bitmap = CopyDecodedBitmap(DecodeWithQt(data, "bmp"));
    RestoreFourthByte(data, bitmap);
    return bitmap;
}

} // namespace lumora
