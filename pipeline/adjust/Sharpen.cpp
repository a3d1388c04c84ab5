#include "pipeline/adjust/Sharpen.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace lumora {

namespace {

// Rows are walked as bytes: blue, green, red, alpha per pixel.
static_assert(std::endian::native == std::endian::little);
constexpr size_t kChannels = 4;
constexpr size_t kAlphaByte = 3;

uint8_t ClampByte(int32_t value) {
    return uint8_t(std::clamp(value, 0, 255));
}

// Division truncating toward zero, by a shift when the divisor is a power of two so that rows vectorise.
struct TShiftDivision {
    int Shift;
    template <class TSum> TSum operator()(TSum sum) const {
        return TSum((sum < 0 ? sum + ((1 << Shift) - 1) : sum) >> Shift);
    }
};
struct TPlainDivision {
    int32_t Divisor;
    template <class TSum> TSum operator()(TSum sum) const { return TSum(sum / Divisor); }
};

// Filters the interior pixels of one row from the unfiltered rows above, at and below it. TSum holds every
// sum of the kernel exactly; 16 bits where they suffice, for twice the lanes.
template <class TSum, class TDivision>
LUMORA_VECTOR_CLONES void FilterRow(const std::array<TSum, 9>& k, TDivision divide, TSum bias,
                                    const uint8_t* above, const uint8_t* current, const uint8_t* below,
                                    uint8_t* out, int width) {
    constexpr size_t left = kChannels;
    const size_t end = size_t(width - 1) * kChannels;
    for (size_t i = left; i < end; ++i) {
        const TSum sum = TSum(k[0] * above[i - left] + k[1] * above[i] + k[2] * above[i + left] +
                              k[3] * current[i - left] + k[4] * current[i] + k[5] * current[i + left] +
                              k[6] * below[i - left] + k[7] * below[i] + k[8] * below[i + left]);
        const TSum value = TSum(divide(sum) + bias);
        out[i] = ClampByte(value);
    }
    for (size_t i = left + kAlphaByte; i < end; i += kChannels)
        out[i] = current[i];
}

template <class TSum, class TDivision>
void FilterRows(const TConvolutionKernel& kernel, TDivision divide, int32_t bias, TBitmap32& bitmap) {
    std::array<TSum, 9> k;
    std::copy(kernel.begin(), kernel.end(), k.begin());
    const int width = bitmap.Width();
    const size_t rowBytes = size_t(width) * sizeof(TColor32);
    const auto rowOf = [&](int y) { return reinterpret_cast<uint8_t*>(bitmap.ScanLine(y)); };
    // Every result is computed from unfiltered values: the row above and the row itself are kept as they
    // were, the row below is not written yet.
    std::vector<uint8_t> above(rowOf(0), rowOf(0) + rowBytes);
    std::vector<uint8_t> current(rowOf(1), rowOf(1) + rowBytes);
    for (int y = 1; y < bitmap.Height() - 1; ++y) {
        FilterRow<TSum>(k, divide, TSum(bias), above.data(), current.data(), rowOf(y + 1), rowOf(y), width);
        std::swap(above, current);
        std::memcpy(current.data(), rowOf(y + 1), rowBytes);
    }
}

// Sums in 16 bits whenever no sum of this kernel can leave them.
template <class TDivision>
void FilterPicture(const TConvolutionKernel& kernel, TDivision divide, int32_t bias, TBitmap32& bitmap) {
    int64_t largest = std::abs(int64_t(bias));
    for (int32_t weight : kernel)
        largest += std::abs(int64_t(weight)) * 255;
    if (largest <= INT16_MAX)
        FilterRows<int16_t>(kernel, divide, bias, bitmap);
    else
        FilterRows<int32_t>(kernel, divide, bias, bitmap);
}

} // namespace

void ApplyConvolution3x3(const TConvolutionKernel& kernel, int32_t divisor, TBitmap32& bitmap, int32_t bias) {
    if (divisor == 0) throw ELumoraError("The divisor of a convolution cannot be 0");
    if (bitmap.Width() < 3 || bitmap.Height() < 3) return;
    if (divisor > 0 && std::has_single_bit(uint32_t(divisor)))
        FilterPicture(kernel, TShiftDivision{std::countr_zero(uint32_t(divisor))}, bias, bitmap);
    else
        FilterPicture(kernel, TPlainDivision{divisor}, bias, bitmap);
}

} // namespace lumora
