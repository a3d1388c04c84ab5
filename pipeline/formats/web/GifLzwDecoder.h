#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lumora {

// Turns a GIF frame's LZW data (its minimum code size byte, then sub-blocks) into colour indices, handed
// out a run at a time with no buffer the size of the frame. Fails ("Cannot decode the GIF picture: the data
// is damaged or cut short") when the data ends, or its end code comes, before the indices asked for, or
// when it holds a code no encoder writes.
class TGifLzwDecoder {
  public:
    explicit TGifLzwDecoder(std::span<const uint8_t> data);

    // Fills every index of `out`.
    void Read(std::span<uint8_t> out);

  private:
    static constexpr int kMaxCodeBits = 12;
    static constexpr int kTableSize = 1 << kMaxCodeBits;
    static constexpr uint16_t kNoCode = 0xFFFF;

    uint16_t NextCode();
    void Reset();
    // Puts the string of the code on the pending stack and records its entry from the previous code.
    void Expand(uint16_t code);

    std::span<const uint8_t> FData;
    size_t FPosition = 0, FBlockLeft = 0;
    uint32_t FBits = 0;
    int FBitCount = 0;

    int FMinimumBits = 0, FCodeBits = 0;
    uint16_t FClearCode = 0, FEndCode = 0, FNextFree = 0, FPrevious = kNoCode;
    std::array<uint16_t, kTableSize> FPrefix{};
    std::array<uint8_t, kTableSize> FSuffix{}, FFirst{};

    // The indices of the last code not handed out yet, last first.
    std::array<uint8_t, kTableSize> FPending{};
    size_t FPendingCount = 0;
};

} // namespace lumora
