#include "pipeline/Resampling.h"

#include "pipeline/MappingTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace lumora {

namespace {

// The passes walk each pixel's bytes as blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);
constexpr size_t kChannels = 4;

const uint8_t* RowBytes(const TBitmap32& bitmap, int y, int firstColumn) {
    return reinterpret_cast<const uint8_t*>(bitmap.ScanLine(y) + firstColumn);
}

// sums[k] += weight * row[k] over one source row: the inner loop of the vertical pass.
void AccumulateRow(const uint8_t* row, int32_t weight, int32_t* sums, size_t count) {
    for (size_t k = 0; k < count; ++k)
        sums[k] += weight * int32_t(row[k]);
}

// A channel sum in units of 1/65536, clipped to 0-255 and rounded down.
uint32_t ChannelValue(int32_t sum) {
    return uint32_t(std::clamp(sum, 0, 255 * 65536)) >> 16;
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
    const TMappingTable columns(kernel, source.Width(), destination.Width());
    const TMappingTable rows(kernel, source.Height(), destination.Height());
    const int firstColumn = columns.MinIndex();
    const size_t spanCount = size_t(columns.MaxIndex() - firstColumn + 1) * kChannels;
    // Sums of the vertical pass for every source column the horizontal pass reads; exact in 32 bits since
    // the absolute weights of a list add up to little more than 256.
    std::vector<int32_t> vertical(spanCount);

    for (int y = 0; y < destination.Height(); ++y) {
        std::fill(vertical.begin(), vertical.end(), 0);
        for (const TMappingTap& tap : rows.Taps(y))
            AccumulateRow(RowBytes(source, tap.Index, firstColumn), tap.Weight, vertical.data(), spanCount);

        TColor32* out = destination.ScanLine(y);
        for (int i = 0; i < destination.Width(); ++i) {
            int32_t sums[kChannels] = {};
            for (const TMappingTap& tap : columns.Taps(i)) {
                const int32_t* column = vertical.data() + size_t(tap.Index - firstColumn) * kChannels;
                for (size_t c = 0; c < kChannels; ++c)
                    sums[c] += tap.Weight * column[c];
            }
            out[i] = ChannelValue(sums[0]) | ChannelValue(sums[1]) << 8 | ChannelValue(sums[2]) << 16 |
                     ChannelValue(sums[3]) << 24;
        }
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
