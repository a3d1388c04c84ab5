#pragma once

#include <cstdint>
#include <tiffio.h>
#include <vector>

namespace lumora {

enum class ETiffSampleKind { Unsigned, Signed, Float };

struct TTiffSampleFormat {
    ETiffSampleKind Kind = ETiffSampleKind::Unsigned;
    int Bits = 8;
};

// The kind and depth of the picture's samples; fails with "Cannot decode the TIFF picture: ..." for those
// this reader does not take (complex numbers, odd depths above 32 bits, floating point of other than 16, 24,
// 32 or 64 bits).
TTiffSampleFormat TiffSampleFormatOf(TIFF* tiff);

// The bits of sample `index` of a row of decoded data as libtiff hands it over: samples of 16, 24, 32 and 64
// bits in the machine's byte order, other depths packed from the high bit of each byte.
uint64_t TiffRawSample(const uint8_t* row, size_t index, int bits);

// Turns samples into 8-bit values exactly: unsigned integers of N bits as round(v * 255 / (2^N - 1)); signed
// integers offset to unsigned first (their sign bit flipped), so the whole range keeps its order and the
// lowest value is black; floating point clamped to 0-1, then times 255 rounded, NaN as 0.
class TTiffSampleScale {
  public:
    explicit TTiffSampleScale(TTiffSampleFormat format);

    uint8_t operator()(const uint8_t* row, size_t index) const;

  private:
    uint8_t Scale(uint64_t raw) const;

    TTiffSampleFormat FFormat;
    std::vector<uint8_t> FTable; // for integers of up to 16 bits, the result of each raw value
};

} // namespace lumora
