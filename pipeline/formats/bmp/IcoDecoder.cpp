#include "pipeline/formats/bmp/IcoDecoder.h"

#include "pipeline/formats/DrawingModule.h"
#include "pipeline/formats/PictureBytes.h"
#include "pipeline/formats/bmp/BmpDecoder.h"
#include "pipeline/formats/bmp/BmpLayout.h"
#include "pipeline/formats/png/PngChunks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lumora {

namespace {

constexpr size_t kDirectoryHeaderSize = 4; // reserved word and type, before the count
constexpr uint32_t kInfoHeaderSize = 40;

// One picture of the icon, with the size and depth its own data declares where it can be read.
struct TIconEntry {
    std::span<const uint8_t> Data;
    int DirectoryWidth = 0, DirectoryHeight = 0; // 256 for a stored 0
    uint64_t Pixels = 0;
    uint32_t Depth = 0;
};

// What the picture's own header says, which the directory may not: a PNG's IHDR or the bitmap's info header.
void ReadDeclaredSize(TIconEntry& entry) {
    TPictureBytes bytes(entry.Data, "ICO");
    if (HasPngSignature(entry.Data)) {
        if (entry.Data.size() < 26) return;
        bytes.Seek(16);
        entry.Pixels = uint64_t(bytes.U32BE()) * bytes.U32BE();
        entry.Depth = 32; // a PNG icon is as deep as an icon gets
        return;
    }
    if (entry.Data.size() < kInfoHeaderSize || bytes.U32LE() < kInfoHeaderSize) return;
    const int64_t width = bytes.S32LE();
    const int64_t height = bytes.S32LE();
    bytes.Skip(2);
    // A header that declares no colour rows (0 x 0, or a height of 1) leaves the size to the directory.
    if (width != 0 && std::abs(height) / 2 != 0)
        entry.Pixels = uint64_t(std::abs(width)) * uint64_t(std::abs(height) / 2);
    entry.Depth = bytes.U16LE();
}

// Every picture the directory lists whose bytes lie within the file.
std::vector<TIconEntry> ReadDirectory(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "ICO");
    bytes.Skip(kDirectoryHeaderSize);
    const uint16_t count = bytes.U16LE();
    if (count == 0) bytes.Fail("the icon directory lists no pictures");
    std::vector<TIconEntry> entries;
    for (uint16_t i = 0; i < count; ++i) {
        TIconEntry entry;
        const uint8_t width = bytes.U8();
        const uint8_t height = bytes.U8();
        bytes.Skip(2); // colours, reserved
        bytes.Skip(2); // planes
        entry.Depth = bytes.U16LE();
        const uint32_t size = bytes.U32LE();
        const uint32_t offset = bytes.U32LE();
        entry.DirectoryWidth = width == 0 ? 256 : width;
        entry.DirectoryHeight = height == 0 ? 256 : height;
        entry.Pixels = uint64_t(entry.DirectoryWidth) * uint64_t(entry.DirectoryHeight);
        if (offset >= data.size()) continue;
        entry.Data = data.subspan(offset, std::min<size_t>(size, data.size() - offset));
        ReadDeclaredSize(entry);
        entries.push_back(entry);
    }
    if (entries.empty()) bytes.Fail("no picture of the icon directory lies within the file");
    return entries;
}

// The largest picture, the deepest of those as large, the first listed of those: the one that shows the
// icon best.
const TIconEntry& BestEntry(const std::vector<TIconEntry>& entries) {
    return *std::max_element(entries.begin(), entries.end(), [](const TIconEntry& a, const TIconEntry& b) {
        return a.Pixels != b.Pixels ? a.Pixels < b.Pixels : a.Depth < b.Depth;
    });
}

bool AnyAlpha(const TBitmap32& bitmap) {
    const TColor32* pixel = bitmap.Bits();
    return std::any_of(pixel, pixel + size_t(bitmap.Width()) * size_t(bitmap.Height()),
                       [](TColor32 c) { return AlphaComponent(c) != 0; });
}

// The AND mask follows the colour rows, one bit a pixel, in the same row order: a set bit is transparent.
// An icon whose data stops before its mask is shown whole, as Windows shows it.
void ApplyMask(std::span<const uint8_t> data, const TBmpLayout& layout, TBitmap32& bitmap) {
    const uint64_t maskAt =
        layout.PixelsAt + BmpRowBytes(layout.Width, layout.BitCount) * uint64_t(layout.Height);
    const uint64_t rowBytes = BmpRowBytes(layout.Width, 1);
    if (maskAt + rowBytes * uint64_t(layout.Height) > data.size()) return;
    for (int64_t stored = 0; stored < layout.Height; ++stored) {
        const uint8_t* row = data.data() + maskAt + uint64_t(stored) * rowBytes;
        TColor32* out = bitmap.ScanLine(int(layout.TopDown ? stored : layout.Height - 1 - stored));
        for (int64_t x = 0; x < layout.Width; ++x)
            if (row[x / 8] & (0x80 >> (x % 8))) out[x] &= 0x00FFFFFFu;
    }
}

// A bitmap picture: its declared height counts the colour rows and the mask rows together, unless it equals
// the directory's height; a header that declares 0 x 0 takes the directory's size, and its own depth wins
// over the directory's. Pictures with an alpha channel carry their own transparency; the mask serves those
// whose alpha is all zero, and every picture without one.
TBitmap32 DecodeBitmapEntry(const TIconEntry& entry) {
    TPictureBytes bytes(entry.Data, "ICO");
    bytes.Skip(8);
    const int64_t declaredHeight = std::abs(int64_t(bytes.S32LE()));
    const TBmpLayout layout = ReadDibLayout(entry.Data, "ICO", declaredHeight != entry.DirectoryHeight,
                                            TDibSize{entry.DirectoryWidth, entry.DirectoryHeight});
    TBitmap32 colours = DecodeBmpPixels(entry.Data, layout);
    const bool ownAlpha = (layout.FourthByteIsAlpha || layout.Masks.Alpha != 0) && AnyAlpha(colours);
    if (!ownAlpha) {
        TColor32* pixel = colours.Bits();
        for (size_t i = 0; i < size_t(colours.Width()) * size_t(colours.Height()); ++i)
            pixel[i] |= 0xFF000000u;
        ApplyMask(entry.Data, layout, colours);
    }
    return colours;
}

} // namespace

TIconPixels ReadIconPixels(std::span<const uint8_t> data) {
    const std::vector<TIconEntry> entries = ReadDirectory(data);
    const TIconEntry& best = BestEntry(entries);
    // A PNG icon goes to our own PNG reader, which checks its chunks and keeps libpng's words to itself.
    if (HasPngSignature(best.Data)) return DecodePngAsQtReadsIt(best.Data);
    return DecodeBitmapEntry(best);
}

TBitmap32 DecodeIco(std::span<const uint8_t> data) {
    const TIconPixels picture = ReadIconPixels(data);
    return DrawingModule("Reading ICO pictures").DrawIcon(picture);
}

} // namespace lumora
