#include "pipeline/Resampling.h"

#include "pipeline/MappingTable.h"
#include "pipeline/ParallelRows.h"
#include "pipeline/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define LUMORA_PAIRED_ROWS 1
#endif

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

#ifdef LUMORA_PAIRED_ROWS
#define LUMORA_AVX2 __attribute__((target("avx2")))

// Two 16-bit weights, the first in the low half, repeated over a register.
LUMORA_AVX2 __m256i WeightPair(int32_t first, int32_t second) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(second) << 16));
}

// Bytes 0-7 (or 8-15 when high) of two rows side by side as 16-bit numbers, each pair weighted and added.
LUMORA_AVX2 __m256i WeightedPairs(__m128i row0, __m128i row1, __m256i weightPair, bool high) {
    const __m128i interleaved = high ? _mm_unpackhi_epi8(row0, row1) : _mm_unpacklo_epi8(row0, row1);
    return _mm256_madd_epi16(_mm256_cvtepu8_epi16(interleaved), weightPair);
}

// AccumulateFourRows for weights that fit in 16 bits, with one instruction multiplying and adding the bytes
// of two rows, 16 products at a time. Every product and sum is exact, so the sums are the same.
LUMORA_AVX2 void AccumulateFourRowsPaired(const uint8_t* const rows[4], const int32_t weights[4],
                                          int32_t* sums, size_t count) {
    const __m256i firstPair = WeightPair(weights[0], weights[1]);
    const __m256i secondPair = WeightPair(weights[2], weights[3]);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        __m128i bytes[4];
        for (size_t r = 0; r < 4; ++r)
            bytes[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + k));
        for (size_t half = 0; half < 2; ++half) {
            __m256i* target = reinterpret_cast<__m256i*>(sums + k + 8 * half);
            const __m256i added = _mm256_add_epi32(WeightedPairs(bytes[0], bytes[1], firstPair, half == 1),
                                                   WeightedPairs(bytes[2], bytes[3], secondPair, half == 1));
            _mm256_storeu_si256(target, _mm256_add_epi32(_mm256_loadu_si256(target), added));
        }
    }
    if (k == count) return;
    const uint8_t* const rest[4] = {rows[0] + k, rows[1] + k, rows[2] + k, rows[3] + k};
    AccumulateFourRows(rest, weights, sums + k, count - k);
}
#endif

bool FitsIn16Bits(int32_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

// The vertical pass of one destination row: every channel of every source column, weighted over the
// source rows of the taps, four at a time (the last group made up with the last row at weight 0). The sums
// are exact in 32 bits: the absolute weights of a list add up to little more than 256.
void ConvolveRows(const TBitmap32& source, std::span<const TMappingTap> taps, std::vector<int32_t>& sums) {
#ifdef LUMORA_PAIRED_ROWS
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif
    std::fill(sums.begin(), sums.end(), 0);
    for (size_t tap = 0; tap < taps.size(); tap += 4) {
        const uint8_t* rows[4];
        int32_t weights[4];
        for (size_t r = 0; r < 4; ++r) {
            const TMappingTap& rowTap = taps[std::min(tap + r, taps.size() - 1)];
            rows[r] = reinterpret_cast<const uint8_t*>(source.ScanLine(rowTap.Index));
            weights[r] = tap + r < taps.size() ? rowTap.Weight : 0;
        }
#ifdef LUMORA_PAIRED_ROWS
        if (hasAvx2 && std::all_of(weights, weights + 4, FitsIn16Bits)) {
            AccumulateFourRowsPaired(rows, weights, sums.data(), sums.size());
            continue;
        }
#endif
        AccumulateFourRows(rows, weights, sums.data(), sums.size());
    }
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
    // Built once per axis; every destination row and column reuses its list, on every thread.
    const TMappingTable columns(kernel, source.Width(), destination.Width());
    const TMappingTable rows(kernel, source.Height(), destination.Height());
    // The destination rows are independent: each thread fills its own with its own vertical pass buffer.
    const int threadCount = RowThreadCount(destination.Height(), int64_t(source.Width()) * source.Height());
    std::vector<std::vector<int32_t>> verticals(static_cast<size_t>(threadCount));
    ForEachRowBand(destination.Height(), threadCount, [&](TRowBand band) {
        std::vector<int32_t>& vertical = verticals[size_t(band.Thread)];
        vertical.resize(size_t(source.Width()) * kChannels);
        for (int y = band.First; y < band.End; ++y) {
            ConvolveRows(source, rows.Taps(y), vertical);
            ConvolveColumns(columns, vertical.data(), destination.ScanLine(y));
        }
    });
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
