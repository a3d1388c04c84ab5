#pragma once

#include "pipeline/Bitmap32.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace lumora::test {

// Small pictures made in code, so each test shows exactly the bytes it is about.

// A picture whose pixels vary smoothly in every channel (JPEG keeps such content close).
TBitmap32 GradientPicture(int width, int height);

std::vector<uint8_t> EncodeWithQt(const QImage& image, const char* format);

// An uncompressed 32-bit Windows bitmap (bottom-up) of the given pixels, fourth byte included.
std::vector<uint8_t> Bmp32Bytes(const TBitmap32& picture);

// A Windows bitmap header (24 bits, uncompressed) that declares the given size, with a few bytes of pixels.
std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height);

// A PNG whose IHDR declares the given size, followed by an empty IDAT and IEND.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height);

// A little-endian TIFF directory that declares the given size, with one tiny strip.
std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height);

// The JPEG stream with the size in its SOF segment replaced.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height);

} // namespace lumora::test
