/*
 * Splits HEVC data into NAL units without copying: each span handed out points into the caller's
 * bytes, which must outlive it. The configuration record yields the parameter sets and the length
 * size a THevcUnitReader needs. Both walks compare a length with the bytes left before taking a
 * unit.
 */
#include "pipeline/formats/heif/HevcUnits.h"

namespace lumora {

THevcConfiguration ReadHevcConfiguration(std::span<const uint8_t> hvcC) {
    THevcConfiguration configuration;
    constexpr size_t kLengthSizeAt = 21, kArrayCountAt = 22, kArraysStart = 23;
    if (hvcC.size() < kArraysStart) return configuration;
    // The low two bits hold the size less one: 3 means four-byte lengths.
    configuration.LengthSize = (hvcC[kLengthSizeAt] & 3) + 1;
    size_t position = kArraysStart;
    for (int array = 0, arrays = hvcC[kArrayCountAt]; array < arrays && position + 3 <= hvcC.size(); ++array) {
        // A byte of completeness and type, then the count of units.
        const int units = hvcC[position + 1] << 8 | hvcC[position + 2];
        position += 3;
        for (int u = 0; u < units && position + 2 <= hvcC.size(); ++u) {
            const size_t length = size_t(hvcC[position] << 8 | hvcC[position + 1]);
            position += 2;
            if (length > hvcC.size() - position) return configuration;
            configuration.ParameterSets.push_back(hvcC.subspan(position, length));
            position += length;
        }
    }
    return configuration;
}

std::optional<std::span<const uint8_t>> THevcUnitReader::Next() {
    if (FPosition == FData.size() || FCutShort) return std::nullopt;
    if (FData.size() - FPosition < FLengthSize) {
        FCutShort = true;
        return std::nullopt;
    }
    size_t length = 0;
    for (size_t i = 0; i < FLengthSize; ++i)
        length = length << 8 | FData[FPosition++];
    if (length > FData.size() - FPosition) {
        // CutShort stays set, so later calls give none too.
        FCutShort = true;
        return std::nullopt;
    }
    const std::span<const uint8_t> unit = FData.subspan(FPosition, length);
    FPosition += length;
    return unit;
}

int HevcUnitType(std::span<const uint8_t> unit) {
    // The shift binds before the mask: a first byte of 0x42 gives 33.
    return unit.empty() ? -1 : unit[0] >> 1 & 0x3F;
}

} // namespace lumora
