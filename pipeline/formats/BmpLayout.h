#pragma once

#include <cstdint>
#include <span>

namespace lumora {

// What a Windows bitmap's headers declare.
struct TBmpLayout {
    uint32_t HeaderSize = 0; // 12 for the oldest header; 40, 64, 108 or 124 for the later ones
    int64_t Width = 0;
    int64_t Height = 0; // negative: rows stored from the top
    uint32_t BitCount = 0;
    uint32_t Compression = 0;
    uint64_t PixelsAt = 0; // where the pixel data starts
};

inline constexpr uint32_t kBmpUncompressed = 0;
inline constexpr uint32_t kBmpRle8 = 1;
inline constexpr uint32_t kBmpRle4 = 2;
inline constexpr uint32_t kBmpBitFields = 3;

// Reads the headers and checks them before Qt sees the file, so that what Qt would refuse with a bare "Unable
// to read image data" or read as a blank picture fails with "Cannot decode the BMP picture: <why>": a kind of
// bitmap Qt does not read, a size above the picture size limit, or pixel data the file does not wholly hold
// (for run-length data: a stream that ends before its end mark or last row).
TBmpLayout ReadBmpLayout(std::span<const uint8_t> data);

} // namespace lumora
