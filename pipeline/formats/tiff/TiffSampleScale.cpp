/*
 * Turns decoded TIFF samples of many depths into 8-bit values. TiffSampleFormatOf first rejects
 * the kinds and depths the rest cannot handle; TTiffSampleScale then takes each sample's raw bits
 * from TiffRawSample and scales them by kind. Integers of up to 16 bits are scaled once for each
 * raw value in the constructor and looked up afterwards, while deeper integers and floating point
 * are worked out at each call.
 */
#include "pipeline/formats/tiff/TiffSampleScale.h"

#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace lumora {

namespace {

__extension__ typedef unsigned __int128 TUint128;

constexpr int kMostTabledBits = 16;

template <typename T> uint64_t NativeWord(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint64_t PackedSample(const uint8_t* row, uint64_t firstBit, int bits) {
    uint64_t value = 0;
    // Walks from the high bit down: the 12-bit sample 1 starts at bit 12, which is byte 1 with a
    // shift of 3, and ends with the low bit of byte 2.
    for (uint64_t bit = firstBit; bit < firstBit + uint64_t(bits); ++bit)
        value = (value << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
    return value;
}

// Rounds v * 255 / (2^bits - 1). With an odd divisor the quotient is never a half, so adding half the divisor
// (rounded down) before dividing rounds exactly.
uint8_t ScaleUnsigned(uint64_t value, int bits) {
    // Shifting by 64 is undefined, so that depth has its own case. For 10 bits and a value of 512,
    // (130560 + 511) / 1023 gives 128, the exact quotient being about 127.6; the 128-bit product
    // keeps a 64-bit value times 255 from overflowing.
    const uint64_t most = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    return uint8_t((TUint128(value) * 255 + most / 2) / most);
}

uint8_t ScaleUnit(double value) {
    if (!(value > 0)) return 0; // NaN as well
    if (value >= 1) return 255;
    return uint8_t(std::lround(value * 255));
}

// A floating-point value of 1 sign bit, exponentBits and mantissaBits, as the 16- and 24-bit formats are
// laid.
double SmallFloat(uint64_t raw, int exponentBits, int mantissaBits) {
    const uint64_t mantissa = raw & ((uint64_t(1) << mantissaBits) - 1);
    const int exponent = int((raw >> mantissaBits) & ((uint64_t(1) << exponentBits) - 1));
    const bool negative = (raw >> (mantissaBits + exponentBits)) & 1u;
    // In the 16-bit format the bias is 15, so raw 0x3C00 has exponent 15 and mantissa 0 and gives
    // 1024 * 2^(15 - 15 - 10) = 1. An exponent of 0 has no implied leading bit and covers zero and
    // the subnormal values.
    const int bias = (1 << (exponentBits - 1)) - 1;
    double magnitude;
    // An exponent of all ones marks infinity or NaN, which ScaleUnit later turns into 255, or 0
    // for NaN and minus infinity.
    if (exponent == (1 << exponentBits) - 1)
        magnitude = mantissa ? NAN : INFINITY;
    else if (exponent == 0)
        magnitude = std::ldexp(double(mantissa), 1 - bias - mantissaBits);
    else
        magnitude =
            std::ldexp(double(mantissa | (uint64_t(1) << mantissaBits)), exponent - bias - mantissaBits);
    return negative ? -magnitude : magnitude;
}

double FloatValue(uint64_t raw, int bits) {
    switch (bits) {
    case 16:
        return SmallFloat(raw, 5, 10);
    case 24:
        return SmallFloat(raw, 7, 16);
    case 32:
        return double(std::bit_cast<float>(uint32_t(raw)));
    default:
        return std::bit_cast<double>(raw);
    }
}

bool IntegerDepthIsRead(int bits) {
    // A depth of 0 must stay out: the divisor in ScaleUnsigned would be 0 and the shift in Scale
    // negative.
    return (bits >= 1 && bits <= 32) || bits == 64;
}

bool FloatDepthIsRead(int bits) {
    return bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

} // namespace

TTiffSampleFormat TiffSampleFormatOf(TIFF* tiff) {
    uint16_t bits = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    const std::string depth = std::to_string(bits) + "-bit";
    switch (format) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_VOID: // "undefined" data: its bits are read as they are
        if (!IntegerDepthIsRead(bits)) TTiffMemoryFile::Fail(depth + " samples are not supported");
        return {ETiffSampleKind::Unsigned, bits};
    case SAMPLEFORMAT_INT:
        if (!IntegerDepthIsRead(bits)) TTiffMemoryFile::Fail(depth + " signed samples are not supported");
        return {ETiffSampleKind::Signed, bits};
    case SAMPLEFORMAT_IEEEFP:
        if (!FloatDepthIsRead(bits))
            TTiffMemoryFile::Fail(depth + " floating-point samples are not supported");
        return {ETiffSampleKind::Float, bits};
    default:
        TTiffMemoryFile::Fail("samples of format " + std::to_string(format) +
                              " (complex numbers) are not supported");
    }
}

uint64_t TiffRawSample(const uint8_t* row, size_t index, int bits) {
    switch (bits) {
    case 8:
        return row[index];
    case 16:
        return NativeWord<uint16_t>(row + index * 2);
    case 24: {
        const uint8_t* bytes = row + index * 3;
        return std::endian::native == std::endian::little
                   ? uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16
                   : uint64_t(bytes[0]) << 16 | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]);
    }
    case 32:
        return NativeWord<uint32_t>(row + index * 4);
    case 64:
        return NativeWord<uint64_t>(row + index * 8);
    default:
        return PackedSample(row, uint64_t(index) * uint64_t(bits), bits);
    }
}

TTiffSampleScale::TTiffSampleScale(TTiffSampleFormat format) : FFormat(format) {
    // The table left empty tells operator() to scale each sample directly.
    if (format.Kind == ETiffSampleKind::Float || format.Bits > kMostTabledBits) return;
    FTable.resize(size_t(1) << format.Bits);
    for (size_t raw = 0; raw < FTable.size(); ++raw)
        FTable[raw] = Scale(raw);
}

uint8_t TTiffSampleScale::operator()(const uint8_t* row, size_t index) const {
    const uint64_t raw = TiffRawSample(row, index, FFormat.Bits);
    return FTable.empty() ? Scale(raw) : FTable[raw];
}

uint8_t TTiffSampleScale::Scale(uint64_t raw) const {
    switch (FFormat.Kind) {
    case ETiffSampleKind::Unsigned:
        return ScaleUnsigned(raw, FFormat.Bits);
    case ETiffSampleKind::Signed:
        // For 8 bits, -128 (0x80) becomes 0, 0 becomes 0x80 and gives 128, and 127 becomes 0xFF
        // and gives 255.
        return ScaleUnsigned(raw ^ (uint64_t(1) << (FFormat.Bits - 1)), FFormat.Bits);
    default:
        return ScaleUnit(FloatValue(raw, FFormat.Bits));
    }
}

} // namespace lumora
