#include "pipeline/Resampling.h"

#include "pipeline/MappingTable.h"
#include "pipeline/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace lumora {

namespace {

// The passes walk each pixel's bytes as blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);
constexpr size_t kChannels = 4;

// sums[k] += the weighted byte k of four source rows. Four rows at a time save loads and stores of the sums.
LUMORA_VECTOR_CLONES void AccumulateFourRows(const uint8_t* const rows[4], const int32_t weights[4],
                                             int32_t* sums, size_t count) {
    for (size_t k = 0; k < count; ++k)
        sums[k] += weights[0] * int32_t(rows[0][k]) + weights[1] * int32_t(rows[1][k]) +
                   weights[2] * int32_t(rows[2][k]) + weights[3] * int32_t(rows[3][k]);
}

LUMORA_VECTOR_CLONES void AccumulateRow(const uint8_t* row, int32_t weight, int32_t* sums, size_t count) {
    for (size_t k = 0; k < count; ++k)
        sums[k] += weight * int32_t(row[k]);
}

// The vertical pass of one destination row: every channel of every source column, weighted over the
// source rows of the taps. The sums are exact in 32 bits: the absolute weights of a list add up to little
// more than 256.
void ConvolveRows(const TBitmap32& source, std::span<const TMappingTap> taps, std::vector<int32_t>& sums) {
    const auto rowBytes = [&](size_t tap) {
        return reinterpret_cast<const uint8_t*>(source.ScanLine(taps[tap].Index));
    };
    std::fill(sums.begin(), sums.end(), 0);
    size_t tap = 0;
    for (; tap + 4 <= taps.size(); tap += 4) {
        const uint8_t* const rows[4] = {rowBytes(tap), rowBytes(tap + 1), rowBytes(tap + 2),
                                        rowBytes(tap + 3)};
        const int32_t weights[4] = {taps[tap].Weight, taps[tap + 1].Weight, taps[tap + 2].Weight,
                                    taps[tap + 3].Weight};
        AccumulateFourRows(rows, weights, sums.data(), sums.size());
    }
    for (; tap < taps.size(); ++tap)
        AccumulateRow(rowBytes(tap), taps[tap].Weight, sums.data(), sums.size());
}

// A channel sum in units of 1/65536, clipped to 0-255 and rounded down.
uint32_t ChannelValue(int32_t sum) {
    return uint32_t(std::clamp(sum, 0, 255 * 65536)) >> 16;
}

// The horizontal pass of one destination row over the sums of the vertical pass.
LUMORA_VECTOR_CLONES void ConvolveColumns(const TMappingTable& columns, const int32_t* vertical,
                                          TColor32* out) {
    for (int i = 0; i < columns.DstLen(); ++i) {
        int32_t sums[kChannels] = {};
        for (const TMappingTap& tap : columns.Taps(i)) {
            const int32_t* column = vertical + size_t(tap.Index) * kChannels;
            for (size_t c = 0; c < kChannels; ++c)
                sums[c] += tap.Weight * column[c];
        }
        out[i] = ChannelValue(sums[0]) | ChannelValue(sums[1]) << 8 | ChannelValue(sums[2]) << 16 |
                 ChannelValue(sums[3]) << 24;
    }
}

} // namespace

void DrawTo(const TBitmap32& source, TBitmap32& destination) {
    if (source.Empty() || destination.Empty()) return;
    if (source.Width() == destination.Width() && source.Height() == destination.Height()) {
        std::memcpy(destination.Bits(), source.Bits(),
                    size_t(source.Width()) * size_t(source.Height()) * sizeof(TColor32));
        return;
    }
    source.Resampler().Resample(source, destination);
}

void ResampleWithKernel(const TCustomKernel& kernel, const TBitmap32& source, TBitmap32& destination) {
    // Built once per axis; every destination row and column reuses its list.
    const TMappingTable columns(kernel, source.Width(), destination.Width());
    const TMappingTable rows(kernel, source.Height(), destination.Height());
    std::vector<int32_t> vertical(size_t(source.Width()) * kChannels);
    for (int y = 0; y < destination.Height(); ++y) {
        ConvolveRows(source, rows.Taps(y), vertical);
        ConvolveColumns(columns, vertical.data(), destination.ScanLine(y));
    }
}

void ResampleNearest(const TBitmap32& source, TBitmap32& destination) {
    // Index of the source pixel under the centre of destination pixel i: floor((i + 0.5) * src / dst).
    const auto centreIndex = [](int i, int srcLen, int dstLen) {
        return int(std::min<int64_t>(srcLen - 1, (2 * int64_t(i) + 1) * srcLen / (2 * int64_t(dstLen))));
    };
    std::vector<int> sourceColumns(size_t(destination.Width()));
    for (int i = 0; i < destination.Width(); ++i)
        sourceColumns[size_t(i)] = centreIndex(i, source.Width(), destination.Width());
    for (int y = 0; y < destination.Height(); ++y) {
        const TColor32* in = source.ScanLine(centreIndex(y, source.Height(), destination.Height()));
        TColor32* out = destination.ScanLine(y);
        for (int i = 0; i < destination.Width(); ++i)
            out[i] = in[sourceColumns[size_t(i)]];
    }
}

} // namespace lumora
