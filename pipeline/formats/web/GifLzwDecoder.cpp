#include "pipeline/formats/web/GifLzwDecoder.h"

#include "pipeline/core/LumoraError.h"

namespace lumora {

namespace {

// Codes are at most 12 bits, so with the clear and end codes beside the roots the roots reach 11 bits. Files
// write 2 to 8; a 1-bit start is read the way common readers take it.
constexpr int kLargestMinimumBits = 11;

[[noreturn]] void FailDamaged() {
    throw ELumoraError("Cannot decode the GIF picture: the data is damaged or cut short");
}

} // namespace

TGifLzwDecoder::TGifLzwDecoder(std::span<const uint8_t> data) : FData(data) {
    if (FData.empty()) FailDamaged();
    FMinimumBits = FData[0];
    FPosition = 1;
    if (FMinimumBits < 1 || FMinimumBits > kLargestMinimumBits) FailDamaged();
    FClearCode = uint16_t(1 << FMinimumBits);
    FEndCode = FClearCode + 1;
    for (uint16_t code = 0; code < FClearCode; ++code) {
        // Roots above 8 bits stand for their low byte, as other readers take them.
        FSuffix[code] = FFirst[code] = uint8_t(code);
        FPrefix[code] = kNoCode;
    }
    Reset();
}

void TGifLzwDecoder::Reset() {
    FCodeBits = FMinimumBits + 1;
    FNextFree = FEndCode + 1;
    FPrevious = kNoCode;
}

uint16_t TGifLzwDecoder::NextCode() {
    while (FBitCount < FCodeBits) {
        if (FBlockLeft == 0) {
            // An empty sub-block ends the data.
            if (FPosition >= FData.size() || FData[FPosition] == 0) FailDamaged();
            FBlockLeft = FData[FPosition++];
        }
        if (FPosition >= FData.size()) FailDamaged();
        FBits |= uint32_t(FData[FPosition++]) << FBitCount;
        FBitCount += 8;
        --FBlockLeft;
    }
    const auto code = uint16_t(FBits & ((1u << FCodeBits) - 1));
    FBits >>= FCodeBits;
    FBitCount -= FCodeBits;
    return code;
}

void TGifLzwDecoder::Expand(uint16_t code) {
    if (FPrevious == kNoCode) {
        // The first code after a clear has no string before it to extend, so it must be a root.
        if (code >= FClearCode) FailDamaged();
        FPending[FPendingCount++] = uint8_t(code);
        FPrevious = code;
        return;
    }
    // A code one past the table is the previous string followed by its own first index.
    const bool known = code < FNextFree;
    if (!known && code != FNextFree) FailDamaged();
    const uint8_t first = FFirst[known ? code : FPrevious];
    if (!known) FPending[FPendingCount++] = first;
    for (uint16_t at = known ? code : FPrevious; at != kNoCode; at = FPrefix[at])
        FPending[FPendingCount++] = FSuffix[at];
    if (FNextFree < kTableSize) {
        FPrefix[FNextFree] = FPrevious;
        FSuffix[FNextFree] = first;
        FFirst[FNextFree] = FFirst[FPrevious];
        ++FNextFree;
        if (FNextFree >= (1 << FCodeBits) && FCodeBits < kMaxCodeBits) ++FCodeBits;
    }
    FPrevious = code;
}

void TGifLzwDecoder::Read(std::span<uint8_t> out) {
    size_t filled = 0;
    while (filled < out.size()) {
        if (FPendingCount == 0) {
            const uint16_t code = NextCode();
            if (code == FClearCode) {
                Reset();
                continue;
            }
            if (code == FEndCode) FailDamaged();
            Expand(code);
        }
        while (FPendingCount > 0 && filled < out.size())
            out[filled++] = FPending[--FPendingCount];
    }
}

} // namespace lumora
