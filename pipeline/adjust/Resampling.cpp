#include "pipeline/adjust/Resampling.h"

#include "pipeline/adjust/MappingTable.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstddef>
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

// sums[k] += the weighted byte k of a group of source rows. The more rows a group has, the fewer loads and
// stores of the sums; groups are 8 rows, or 4 for the last few.
template <size_t TGroupRows>
LUMORA_VECTOR_CLONES void AccumulateRows(const uint8_t* const rows[TGroupRows],
                                         const int32_t weights[TGroupRows], int32_t* sums, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        int32_t sum = 0;
        for (size_t r = 0; r < TGroupRows; ++r)
            sum += weights[r] * int32_t(rows[r][k]);
        sums[k] += sum;
    }
}

#ifdef LUMORA_PAIRED_ROWS
#define LUMORA_AVX2 __attribute__((target("avx2")))

// The paired passes need AVX2; the plain ones give the same results on any processor.
bool HasAvx2() {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
}

// Two 16-bit weights, the first in the low half, repeated over a register.
LUMORA_AVX2 __m256i WeightPair(int32_t first, int32_t second) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(second) << 16));
}

// Bytes 0-7 (or 8-15 when high) of two rows side by side as 16-bit numbers, each pair weighted and added.
LUMORA_AVX2 __m256i WeightedPairs(__m128i row0, __m128i row1, __m256i weightPair, bool high) {
    const __m128i interleaved = high ? _mm_unpackhi_epi8(row0, row1) : _mm_unpacklo_epi8(row0, row1);
    return _mm256_madd_epi16(_mm256_cvtepu8_epi16(interleaved), weightPair);
}

// AccumulateRows for weights that fit in 16 bits, with one instruction multiplying and adding the bytes
// of two rows, 16 products at a time. Every product and sum is exact, so the sums are the same.
template <size_t TGroupRows>
LUMORA_AVX2 void AccumulateRowsPaired(const uint8_t* const rows[TGroupRows],
                                      const int32_t weights[TGroupRows], int32_t* sums, size_t count) {
    __m256i pairs[TGroupRows / 2];
    for (size_t p = 0; p < TGroupRows / 2; ++p)
        pairs[p] = WeightPair(weights[2 * p], weights[2 * p + 1]);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        __m128i bytes[TGroupRows];
        for (size_t r = 0; r < TGroupRows; ++r)
            bytes[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + k));
        for (size_t half = 0; half < 2; ++half) {
            __m256i* target = reinterpret_cast<__m256i*>(sums + k + 8 * half);
            __m256i total = _mm256_loadu_si256(target);
            for (size_t p = 0; p < TGroupRows / 2; ++p)
                total = _mm256_add_epi32(total,
                                         WeightedPairs(bytes[2 * p], bytes[2 * p + 1], pairs[p], half == 1));
            _mm256_storeu_si256(target, total);
        }
    }
    if (k == count) return;
    const uint8_t* rest[TGroupRows];
    for (size_t r = 0; r < TGroupRows; ++r)
        rest[r] = rows[r] + k;
    AccumulateRows<TGroupRows>(rest, weights, sums + k, count - k);
}
#endif

bool FitsIn16Bits(int32_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

// Adds the rows of taps[first] onwards, TGroupRows of them (made up with the last row at weight 0), to sums.
template <size_t TGroupRows>
void AccumulateGroup(const TBitmap32& source, std::span<const TMappingTap> taps, size_t first,
                     std::vector<int32_t>& sums) {
    const uint8_t* rows[TGroupRows];
    int32_t weights[TGroupRows];
    for (size_t r = 0; r < TGroupRows; ++r) {
        const TMappingTap& tap = taps[std::min(first + r, taps.size() - 1)];
        rows[r] = reinterpret_cast<const uint8_t*>(source.ScanLine(tap.Index));
        weights[r] = first + r < taps.size() ? tap.Weight : 0;
    }
#ifdef LUMORA_PAIRED_ROWS
    if (HasAvx2() && std::all_of(weights, weights + TGroupRows, FitsIn16Bits)) {
        AccumulateRowsPaired<TGroupRows>(rows, weights, sums.data(), sums.size());
        return;
    }
#endif
    AccumulateRows<TGroupRows>(rows, weights, sums.data(), sums.size());
}

// The vertical pass of one destination row: every channel of every source column, weighted over the
// source rows of the taps. The sums are exact in 32 bits: the absolute weights of a list add up to little
// more than 256.
void ConvolveRows(const TBitmap32& source, std::span<const TMappingTap> taps, std::vector<int32_t>& sums) {
    std::fill(sums.begin(), sums.end(), 0);
    for (size_t first = 0; first < taps.size();) {
        if (taps.size() - first > 4) {
            AccumulateGroup<8>(source, taps, first, sums);
            first += 8;
        } else {
            AccumulateGroup<4>(source, taps, first, sums);
            first += 4;
        }
    }
}

// A channel sum in units of 1/65536, clipped to 0-255 and rounded down.
uint32_t ChannelValue(int32_t sum) {
    return uint32_t(std::clamp(sum, 0, 255 * 65536)) >> 16;
}

// The horizontal pass of one destination row over the sums of the vertical pass.
void ConvolveColumnsPlain(const TMappingTable& columns, const int32_t* vertical, TColor32* out) {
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

#ifdef LUMORA_PAIRED_ROWS
static_assert(sizeof(TMappingTap) == 8 && offsetof(TMappingTap, Weight) == 4);

// ConvolveColumnsPlain with the four channels of two taps in one register: half the multiplications.
LUMORA_AVX2 void ConvolveColumnsPaired(const TMappingTable& columns, const int32_t* vertical, TColor32* out) {
    const auto columnOf = [vertical](const TMappingTap& tap) {
        return reinterpret_cast<const __m128i*>(vertical + size_t(tap.Index) * kChannels);
    };
    // Taps are index, weight, index, weight: the weights of two taps, each over its four channels.
    const __m256i weightLanes = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    for (int i = 0; i < columns.DstLen(); ++i) {
        const std::span<const TMappingTap> taps = columns.Taps(i);
        __m256i pairSums = _mm256_setzero_si256();
        size_t t = 0;
        for (; t + 2 <= taps.size(); t += 2) {
            const __m256i channels = _mm256_loadu2_m128i(columnOf(taps[t + 1]), columnOf(taps[t]));
            const __m128i tapPair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&taps[t]));
            const __m256i weights = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(tapPair), weightLanes);
            pairSums = _mm256_add_epi32(pairSums, _mm256_mullo_epi32(channels, weights));
        }
        __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(pairSums), _mm256_extracti128_si256(pairSums, 1));
        if (t < taps.size())
            sums = _mm_add_epi32(
                sums, _mm_mullo_epi32(_mm_loadu_si128(columnOf(taps[t])), _mm_set1_epi32(taps[t].Weight)));
        // Clipped to 0-255 units of 65536, then one byte per channel.
        const __m128i values = _mm_srli_epi32(
            _mm_min_epi32(_mm_max_epi32(sums, _mm_setzero_si128()), _mm_set1_epi32(255 * 65536)), 16);
        const __m128i words = _mm_packus_epi32(values, values);
        out[i] = TColor32(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}
#endif

void ConvolveColumns(const TMappingTable& columns, const int32_t* vertical, TColor32* out) {
#ifdef LUMORA_PAIRED_ROWS
    if (HasAvx2()) {
        ConvolveColumnsPaired(columns, vertical, out);
        return;
    }
#endif
    ConvolveColumnsPlain(columns, vertical, out);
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

} // namespace lumora
