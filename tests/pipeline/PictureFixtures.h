#pragma once

#include "pipeline/core/Bitmap32.h"

#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumora::test {

// Small pictures made in code, so each test shows exactly the bytes it is about.

// A picture whose pixels vary smoothly in every channel (JPEG keeps such content close).
TBitmap32 GradientPicture(int width, int height);

// The image as Qt's writer of the format writes it, after configure has set the writer's options.
std::vector<uint8_t> EncodeWithQt(const QImage& image, const char* format,
                                  const std::function<void(QImageWriter&)>& configure = {});

// The picture as a QImage of a 32-bit format, for Qt's writers.
QImage QImageOf(const TBitmap32& picture, QImage::Format format);

// A Windows bitmap with a 40-byte info header declaring the given fields, a grey palette of paletteSize
// colours, then the pixel data as given (already run-length encoded when compression is 1 or 2).
std::vector<uint8_t> BmpBytes(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                              uint32_t paletteSize, const std::vector<uint8_t>& pixels);

// An uncompressed 32-bit Windows bitmap (bottom-up) of the given pixels, fourth byte included.
std::vector<uint8_t> Bmp32Bytes(const TBitmap32& picture);

// A Windows bitmap header (24 bits, uncompressed) that declares the given size, with a few bytes of pixels.
std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height);

// PNG files built chunk by chunk: the length and CRC are worked out from the type and data given.
std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data);
std::vector<uint8_t> PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                             bool interlaced);
std::vector<uint8_t> PngFile(std::initializer_list<std::vector<uint8_t>> chunks); // the signature, then these
std::vector<uint8_t> ZlibBytes(const std::vector<uint8_t>& raw);

// The parts one after the other.
inline std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A PNG whose IHDR declares the given size, followed by an empty IDAT and IEND.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height);

// A little-endian 8-bit grey TIFF of one strip: the directory, then the strip's bytes as given (already
// compressed when compression is not 1), their length declared as they are.
std::vector<uint8_t> GreyTiffBytes(uint32_t width, uint32_t height, uint16_t compression,
                                   const std::vector<uint8_t>& strip);

// An icon file whose one directory entry holds the given bytes (a PNG or a bitmap with its info header).
std::vector<uint8_t> IconHolding(const std::vector<uint8_t>& picture);

// A little-endian TIFF directory that declares the given size, with a one-byte strip.
std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height);

// The JPEG stream with the size in its SOF segment replaced.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height);

} // namespace lumora::test
