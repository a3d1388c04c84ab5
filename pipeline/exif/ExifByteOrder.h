/*
 * Turns two or four bytes at an offset into a number and back, with the most or least significant
 * byte first as a flag set at construction says; the 32-bit forms are built from two 16-bit ones.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora {

// Reads and writes the numbers of a TIFF structure in its own byte order. Callers check the bounds.
class TExifByteOrder {
  public:
    explicit TExifByteOrder(bool bigEndian) : FBigEndian(bigEndian) {}

    bool BigEndian() const { return FBigEndian; }

    uint16_t Read16(std::span<const uint8_t> bytes, size_t at) const {
        return uint16_t(FBigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at + 1] << 8 | bytes[at]);
    }
    uint32_t Read32(std::span<const uint8_t> bytes, size_t at) const {
        const uint32_t first = Read16(bytes, at);
        const uint32_t second = Read16(bytes, at + 2);
        return FBigEndian ? first << 16 | second : second << 16 | first;
    }
    void Write16(std::span<uint8_t> bytes, size_t at, uint16_t value) const {
        bytes[at + (FBigEndian ? 0 : 1)] = uint8_t(value >> 8);
        bytes[at + (FBigEndian ? 1 : 0)] = uint8_t(value);
    }
    void Write32(std::span<uint8_t> bytes, size_t at, uint32_t value) const {
        // The high half goes first in big-endian order and last otherwise: 0x00010002 is stored as
        // 00 01 00 02 or as 02 00 01 00.
        Write16(bytes, at + (FBigEndian ? 0 : 2), uint16_t(value >> 16));
        Write16(bytes, at + (FBigEndian ? 2 : 0), uint16_t(value));
    }

  private:
    bool FBigEndian;
};

} // namespace lumora
