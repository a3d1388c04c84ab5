#pragma once

#include "pipeline/core/Bitmap32.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora {

enum class TBmpEncoding {
    Uncompressed, // palette indices, 16 bits of 5-5-5, 24 bits, or 32 bits with the fourth byte kept as alpha
    BitFields,    // 16 or 32 bits split by the masks
    RunLength,    // RLE4, RLE8 or RLE24, by the bit count
};

// Where each channel of a 16- or 32-bit pixel sits; a zero mask is a channel the pixel does not hold.
struct TBmpMasks {
    uint32_t Red = 0;
    uint32_t Green = 0;
    uint32_t Blue = 0;
    uint32_t Alpha = 0;
};

// What a Windows bitmap's headers declare, checked against the bytes the file holds.
struct TBmpLayout {
    uint32_t HeaderSize = 0; // 12 for OS/2 1.x; 16 to 64 for OS/2 2.x; 40, 52, 56, 108 or 124 for Windows
    int64_t Width = 0;
    int64_t Height = 0; // always positive; TopDown says in which order the rows come
    bool TopDown = false;
    uint32_t BitCount = 0;
    TBmpEncoding Encoding = TBmpEncoding::Uncompressed;
    TBmpMasks Masks;                // BitFields only
    bool FourthByteIsAlpha = false; // 32-bit uncompressed pixels under a Windows header
    std::vector<TColor32> Palette;  // opaque colours, for 1 to 8 bits per pixel
    uint64_t PixelsAt = 0;          // where the pixel data starts
};

// Reads a bitmap file's headers, masks and palette and checks them before any pixel is decoded: a kind
// Windows does not read, a size above the picture size limit, or pixel data the file does not wholly hold
// (for run-length data: a stream that ends before its end mark or last row) fails with "Cannot decode the
// BMP picture: <why>".
TBmpLayout ReadBmpLayout(std::span<const uint8_t> data);

// The same for a bitmap without its 14-byte file header, as icons hold them: the pixels follow the palette.
// When heightCountsMask, the declared height counts the colour rows and the mask rows after them together,
// and the layout describes the colour rows only. A header that declares no colour rows (0 x 0, a width of 0,
// or a height of 1 beside the mask) takes sizeWhenNone, when given, for the colour rows (an icon's directory
// lists every picture's size).
struct TDibSize {
    int64_t Width, Height;
};
TBmpLayout ReadDibLayout(std::span<const uint8_t> data, const char* formatName, bool heightCountsMask,
                         std::optional<TDibSize> sizeWhenNone = std::nullopt);

// The bytes one uncompressed row takes, padded to a whole 32-bit word.
uint64_t BmpRowBytes(int64_t width, uint32_t bitCount);

} // namespace lumora
