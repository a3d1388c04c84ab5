/*
 * Finds the largest picture size that the sequence headers of an HEVC or AV1 item declare, without
 * decoding it. HevcCodedSize and Av1CodedSize first go through the headers in the configuration
 * record, then those in the item's data up to its first picture, and merge each size found through
 * Widen. Both formats pack their fields in bits of varying length, so TBitReader has to step over
 * whatever precedes the size. A header that cannot be read adds nothing, and with none readable
 * the result is a default TCodedSize.
 */
#include "pipeline/formats/heif/CodedPictureSize.h"

#include "pipeline/formats/heif/HevcUnits.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lumora {

namespace {

// Bits read most significant first; reading past the end yields nothing.
class TBitReader {
  public:
    explicit TBitReader(std::span<const uint8_t> bytes) : FBytes(bytes) {}

    std::optional<uint32_t> Bits(int count) {
        // FPosition never passes the last bit, so the subtraction cannot wrap. A refused read
        // leaves the position where it was.
        if (size_t(count) > FBytes.size() * 8 - FPosition) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++FPosition)
            value = value << 1 | (FBytes[FPosition / 8] >> (7 - FPosition % 8) & 1);
        return value;
    }
    bool Skip(size_t count) {
        if (count > FBytes.size() * 8 - FPosition) return false;
        FPosition += count;
        return true;
    }
    // Exp-Golomb code: as many zeros as the value has bits after its leading one.
    std::optional<uint32_t> UnsignedExpGolomb() {
        // With at most 31 zeros the largest value is 2^32 - 2, which still fits the result. Bits
        // 00101 have two zeros and the rest 01, giving 4 - 1 + 1 = 4.
        constexpr int kMostZeros = 31;
        int zeros = 0;
        for (;;) {
            const std::optional<uint32_t> bit = Bits(1);
            if (!bit) return std::nullopt;
            if (*bit) break;
            if (++zeros > kMostZeros) return std::nullopt;
        }
        const std::optional<uint32_t> rest = Bits(zeros);
        if (!rest) return std::nullopt;
        return uint32_t((uint64_t(1) << zeros) - 1 + *rest);
    }

  private:
    std::span<const uint8_t> FBytes;
    size_t FPosition = 0;
};

// Width and height grow separately: 1920 x 1080 and 1080 x 1920 together give 1920 x 1920, which
// covers both.
void Widen(TCodedSize& size, std::optional<TCodedSize> found) {
    if (!found) return;
    size.Width = std::max(size.Width, found->Width);
    size.Height = std::max(size.Height, found->Height);
}

// --- HEVC ---

constexpr int kHevcSequenceParameterSet = 33;
constexpr int kHevcFirstNonPictureUnit = 32; // types below are slices

// The unit's payload without its emulation prevention bytes (00 00 03 stands for 00 00).
std::vector<uint8_t> RawPayload(std::span<const uint8_t> unit) {
    std::vector<uint8_t> raw;
    raw.reserve(unit.size());
    // Counts the zero bytes just before the current one. A dropped 3 starts the count afresh; left
    // in, it would shift every later field by 8 bits.
    int zeros = 0;
    for (const uint8_t byte : unit) {
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        raw.push_back(byte);
    }
    return raw;
}

} // namespace

// Gives nothing for units other than sequence parameter sets, so callers can pass whatever unit
// they meet. The size is the coded one, before the cropping window that follows it in the set.
std::optional<TCodedSize> HevcSequenceSize(std::span<const uint8_t> unit) {
    constexpr size_t kUnitHeaderBytes = 2;
    if (HevcUnitType(unit) != kHevcSequenceParameterSet || unit.size() < kUnitHeaderBytes)
        return std::nullopt;
    const std::vector<uint8_t> raw = RawPayload(unit.subspan(kUnitHeaderBytes));
    TBitReader bits(raw);
    bits.Skip(4); // video parameter set id
    const std::optional<uint32_t> subLayersLess1 = bits.Bits(3);
    if (!subLayersLess1) return std::nullopt;
    constexpr int kGeneralProfileAndLevelBits = 1 + 96; // temporal nesting flag, then profile and level
    constexpr int kSubLayerProfileBits = 88, kSubLayerLevelBits = 8;
    bits.Skip(kGeneralProfileAndLevelBits);
    std::vector<std::pair<bool, bool>> present;
    for (uint32_t i = 0; i < *subLayersLess1; ++i)
        present.emplace_back(bits.Bits(1).value_or(0), bits.Bits(1).value_or(0));
    // The flag pairs are padded to eight as soon as there is one sub-layer: with 2 of them, 2 * (8
    // - 2) = 12 bits follow.
    if (*subLayersLess1 > 0) bits.Skip(2 * (8 - *subLayersLess1));
    for (const auto& [profile, level] : present)
        bits.Skip((profile ? kSubLayerProfileBits : 0) + (level ? kSubLayerLevelBits : 0));
    bits.UnsignedExpGolomb(); // sequence parameter set id
    const std::optional<uint32_t> chromaFormat = bits.UnsignedExpGolomb();
    constexpr uint32_t kChroma444 = 3;
    if (chromaFormat == kChroma444) bits.Skip(1); // separate colour planes
    // Declarators are initialised from left to right, so the width is read first, as it is stored.
    const std::optional<uint32_t> width = bits.UnsignedExpGolomb(), height = bits.UnsignedExpGolomb();
    if (!width || !height) return std::nullopt;
    return TCodedSize{*width, *height};
}

namespace {

// --- AV1 ---

constexpr int kAv1SequenceHeader = 1, kAv1FrameHeader = 3, kAv1Frame = 6;

// Seven bits a byte, lowest first, the top bit saying that more follow: 85 02 gives 5 + 2 * 128 =
// 261. Nothing if the eighth byte or the last one still asks for more.
std::optional<uint64_t> Leb128(std::span<const uint8_t> bytes, size_t& position) {
    uint64_t value = 0;
    for (int i = 0; i < 8 && position < bytes.size(); ++i) {
        const uint8_t byte = bytes[position++];
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

std::optional<TCodedSize> Av1SequenceSize(std::span<const uint8_t> payload) {
    TBitReader bits(payload);
    bits.Skip(4); // profile, still picture
    const std::optional<uint32_t> reduced = bits.Bits(1);
    if (!reduced) return std::nullopt;
    // The fields before the size are read only to learn how many bits they take; a reduced header
    // has just the level here.
    if (*reduced) {
        bits.Skip(5); // level
    } else {
        bool decoderModel = false;
        uint32_t bufferDelayBits = 0;
        if (bits.Bits(1).value_or(0)) { // timing info
            bits.Skip(64);
            if (bits.Bits(1).value_or(0)) bits.UnsignedExpGolomb(); // ticks per picture; same code as HEVC's
            decoderModel = bits.Bits(1).value_or(0);
            if (decoderModel) {
                bufferDelayBits = bits.Bits(5).value_or(0) + 1;
                bits.Skip(32 + 5 + 5);
            }
        }
        const bool displayDelay = bits.Bits(1).value_or(0);
        const uint32_t operatingPoints = bits.Bits(5).value_or(0) + 1;
        for (uint32_t i = 0; i < operatingPoints; ++i) {
            bits.Skip(12); // operating point idc
            constexpr uint32_t kHighestLevelWithoutTier = 7;
            if (bits.Bits(5).value_or(0) > kHighestLevelWithoutTier) bits.Skip(1);
            // Two delays of bufferDelayBits each and one flag: 21 bits when the delays take 10.
            if (decoderModel && bits.Bits(1).value_or(0)) bits.Skip(2 * bufferDelayBits + 1);
            if (displayDelay && bits.Bits(1).value_or(0)) bits.Skip(4);
        }
    }
    // Field lengths and sizes are both stored less one: a length of 10 means 11 bits, and 1919 in
    // them means a width of 1920.
    const std::optional<uint32_t> widthBits = bits.Bits(4), heightBits = bits.Bits(4);
    if (!widthBits || !heightBits) return std::nullopt;
    const std::optional<uint32_t> width = bits.Bits(int(*widthBits) + 1),
                                  height = bits.Bits(int(*heightBits) + 1);
    if (!width || !height) return std::nullopt;
    return TCodedSize{*width + 1, *height + 1};
}

// The sizes of the sequence headers among the OBUs, up to the first frame.
void WidenToAv1Headers(TCodedSize& size, std::span<const uint8_t> obus) {
    size_t position = 0;
    while (position < obus.size()) {
        const uint8_t header = obus[position++];
        const int type = header >> 3 & 0xF;
        if (header & 0x04) ++position; // extension byte
        // Without a size field the OBU runs to the end of the data. The extension byte may have
        // moved the position past that end, hence the min, which keeps the subtraction from
        // wrapping.
        uint64_t length = obus.size() - std::min(position, obus.size());
        if (header & 0x02) {
            const std::optional<uint64_t> stated = Leb128(obus, position);
            if (!stated) return;
            length = *stated;
        }
        // Sizes merged from earlier headers stay when the walk stops at an OBU that overruns the
        // data.
        if (position > obus.size() || length > obus.size() - position) return;
        if (type == kAv1FrameHeader || type == kAv1Frame) return;
        if (type == kAv1SequenceHeader) Widen(size, Av1SequenceSize(obus.subspan(position, size_t(length))));
        position += size_t(length);
    }
}

} // namespace

TCodedSize HevcCodedSize(std::span<const uint8_t> hvcC, std::span<const uint8_t> data) {
    TCodedSize size;
    const THevcConfiguration configuration = ReadHevcConfiguration(hvcC);
    for (const std::span<const uint8_t> unit : configuration.ParameterSets)
        Widen(size, HevcSequenceSize(unit));
    THevcUnitReader units(data, configuration.LengthSize);
    while (const std::optional<std::span<const uint8_t>> unit = units.Next()) {
        // Stops at the first slice, so the picture data behind it is not searched; a negative type
        // does not end the loop.
        if (HevcUnitType(*unit) >= 0 && HevcUnitType(*unit) < kHevcFirstNonPictureUnit) break;
        Widen(size, HevcSequenceSize(*unit));
    }
    return size;
}

TCodedSize Av1CodedSize(std::span<const uint8_t> av1C, std::span<const uint8_t> data) {
    TCodedSize size;
    constexpr size_t kConfigBytes = 4;
    // The configuration's OBUs follow its four fixed bytes; a shorter record leaves the size to
    // the item's data.
    if (av1C.size() > kConfigBytes) WidenToAv1Headers(size, av1C.subspan(kConfigBytes));
    WidenToAv1Headers(size, data);
    return size;
}

} // namespace lumora
