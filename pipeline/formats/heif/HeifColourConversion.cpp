/*
 * Turns a decoded picture's luma and chroma planes into opaque 8-bit colours, written straight to
 * their final places in the output bitmap. CopyYCbCrAsRgb picks a row reader for the way samples
 * are stored and runs one templated loop with it, which clips the planes to the kept area, splits
 * the rows into bands and converts pixel by pixel. The bands share one conversion object, which
 * they only read. The other functions find an item's colour description, tell whether its matrix
 * is handled here, and pack 10-bit samples for the packed reader.
 */
#include "pipeline/formats/heif/HeifColourConversion.h"

#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace lumora {

namespace {

constexpr uint16_t kIdentityMatrix = 0;
constexpr uint16_t kYCgCoMatrix = 8;
constexpr uint16_t kChromaticityDerivedMatrices[] = {12, 13};

// The four factors that turn centred chroma into red, green and blue; libheif's BT.601 values for every
// matrix it has no constants for.
struct TChromaFactors {
    float RedFromCr = 1.402f;
    float GreenFromCb = -0.344136f;
    float GreenFromCr = -0.714136f;
    float BlueFromCb = 1.772f;
};

// kr and kb are the weights of red and blue in luma; kb + kr - 1 is minus green's weight, so both
// green factors come out negative. Matrix 1 gives 2 * (1 - 0.2126) = 1.5748 for red from Cr. Codes
// without a case, such as the unspecified 2, get the defaults.
TChromaFactors ChromaFactors(uint16_t matrix) {
    float kr = 0, kb = 0;
    switch (matrix) {
    case 1: kr = 0.2126f, kb = 0.0722f; break;
    case 4: kr = 0.30f, kb = 0.11f; break;
    case 5:
    case 6: kr = 0.299f, kb = 0.114f; break;
    case 7: kr = 0.212f, kb = 0.087f; break;
    case 9:
    case 10: kr = 0.2627f, kb = 0.0593f; break;
    default: return {};
    }
    // Written as libheif computes them, operation by operation, so that the floats come out the same.
    return {2 * (-kr + 1), 2 * kb * (-kb + 1) / (kb + kr - 1), 2 * kr * (-kr + 1) / (kb + kr - 1),
            2 * (-kb + 1)};
}

// libheif's rounding of a float sample to the depth's range.
int RoundToRange(float value, int32_t largest) {
    // Clamping has to come before the cut to a byte: 1024 at 10 bits would shift down to 256 and
    // wrap to 0.
    const long rounded = long(value + 0.5f);
    return int(std::clamp<long>(rounded, 0, largest));
}

// One pixel's samples at the planes' depth to its colour at 8 bits.
class TPixelConversion {
  public:
    // Needs bits of at least 8, as two members shift by or store bits - 8. At 10 bits the chroma
    // midpoint is 512, the largest sample 1023, the limited-range offset 64 and the final shift 2.
    TPixelConversion(const THeifColourDescription& description, int bits)
        : FFactors(ChromaFactors(description.Matrix)), FIdentity(description.Matrix == kIdentityMatrix),
          FFullRange(description.FullRange), FHalf(1 << (bits - 1)), FLargest((1 << bits) - 1),
          FLimitedOffset(16 << (bits - 8)), FShift(bits - 8) {}

    TColor32 operator()(int luma, int cb, int cr) const {
        // With the identity matrix the planes already hold colours: green in the first, blue in
        // the second, red in the third.
        if (FIdentity) {
            if (FFullRange) return Colour(cr, luma, cb);
            return Colour(ToLimited(cr), ToLimited(luma), ToLimited(cb));
        }
        float y = float(luma);
        float u = float(cb - FHalf);
        float v = float(cr - FHalf);
        // Chroma is already centred, so only luma loses the offset. At 10 bits with neutral
        // chroma, luma 940 becomes 876 * 1.1689, about 1023.96, which rounds to 1024, is clamped
        // to 1023 and ends as 255.
        if (!FFullRange) {
            y = (y - float(FLimitedOffset)) * 1.1689f;
            u = u * 1.1429f;
            v = v * 1.1429f;
        }
        return Colour(RoundToRange(y + FFactors.RedFromCr * v, FLargest),
                      RoundToRange(y + FFactors.GreenFromCb * u + FFactors.GreenFromCr * v, FLargest),
                      RoundToRange(y + FFactors.BlueFromCb * u, FLargest));
    }

  private:
    int ToLimited(int sample) const { return ((sample * 219 + 128) >> 8) + FLimitedOffset; }
    TColor32 Colour(int red, int green, int blue) const {
        return Color32(uint8_t(red >> FShift), uint8_t(green >> FShift), uint8_t(blue >> FShift));
    }

    TChromaFactors FFactors;
    bool FIdentity, FFullRange;
    int FHalf;
    int32_t FLargest;
    int FLimitedOffset, FShift;
};

constexpr int kPackedBits = 10, kSamplesPerWord = 3;
constexpr uint32_t kPackedMask = (1u << kPackedBits) - 1;

const uint8_t* RowStart(const THeifYCbCrPlanes& planes, int plane, int64_t y) {
    return planes.Planes[plane] + planes.Strides[plane] * y;
}

// One row of a plane, its samples read by index.
template <typename TSample>
class TSampleRow {
  public:
    TSampleRow(const THeifYCbCrPlanes& planes, int plane, int64_t y)
        : FSamples(reinterpret_cast<const TSample*>(RowStart(planes, plane, y))) {}
    int operator[](int64_t x) const { return FSamples[x]; }

  private:
    const TSample* FSamples;
};

// Reads what PackTenBitSamples wrote: sample 7 is in word 2, at byte 8, in bits 10-19. Copying the
// word out with memcpy needs no aligned address.
class TPackedRow {
  public:
    TPackedRow(const THeifYCbCrPlanes& planes, int plane, int64_t y) : FBytes(RowStart(planes, plane, y)) {}
    int operator[](int64_t x) const {
        uint32_t word;
        std::memcpy(&word, FBytes + x / kSamplesPerWord * sizeof word, sizeof word);
        return int(word >> (kPackedBits * (x % kSamplesPerWord)) & kPackedMask);
    }

  private:
    const uint8_t* FBytes;
};

template <typename TRow>
void CopySamples(const THeifYCbCrPlanes& planes, const THeifColourDescription& description, int64_t left,
                 int64_t top, const THeifPlacement& placement, TBitmap32& picture,
                 const TRowsConverted& onRowsConverted) {
    const TPixelConversion convert(description, planes.Bits);
    // The bounds are canvas coordinates; left and top are subtracted only to index the planes.
    const int64_t firstX = std::max(left, placement.KeptLeft()),
                  endX = std::min(left + planes.Width, placement.KeptRight());
    const int64_t firstY = std::max(top, placement.KeptTop()),
                  endY = std::min(top + planes.Height, placement.KeptBottom());
    // Planes wholly outside the kept area write nothing, and the callback is not called for them.
    if (firstX >= endX || firstY >= endY) return;
    // How far the output pointer moves for one canvas column to the right; a placement that turns
    // or mirrors the picture makes it something other than 1.
    const int64_t step = placement.StepRight();
    const auto copyRows = [&](TRowBand band) {
        for (int64_t y = firstY + band.First; y < firstY + band.End; ++y) {
            // Rows count from the planes' own top, so chroma pairs up the same wherever the planes
            // lie: at a shift of 1, luma rows 6 and 7 share chroma row 3.
            const int64_t row = y - top, chromaRow = row >> planes.ChromaShiftY;
            const TRow luma(planes, 0, row), cb(planes, 1, chromaRow), cr(planes, 2, chromaRow);
            TColor32* out = picture.Bits() + placement.Offset(firstX, y);
            for (int64_t x = firstX - left; x < endX - left; ++x, out += step) {
                const int64_t chroma = x >> planes.ChromaShiftX;
                *out = convert(luma[x], cb[chroma], cr[chroma]);
            }
        }
    };
    const int rows = int(endY - firstY);
    // The rows above the first kept one are never read.
    const auto rowsDone = [&](int done) { onRowsConverted(firstY - top + done); };
    // Without a callback an empty function is passed on, since rowsDone would call an empty
    // std::function, which throws.
    ForEachRowBand(rows, RowThreadCount(rows, rows * (endX - firstX)), copyRows,
                   onRowsConverted ? std::function<void(int)>(rowsDone) : std::function<void(int)>());
}

} // namespace

std::optional<THeifColourDescription> ItemColourDescription(const THeifItem& item) {
    std::optional<THeifColourDescription> found;
    constexpr size_t kNclxBytes = 4 + 2 + 2 + 2 + 1; // the colour type, three code points and the range
    for (const THeifProperty& property : item.Properties) {
        const std::span<const uint8_t> content = property.Content;
        if (property.Type != FourCc("colr") || content.size() < kNclxBytes ||
            !std::equal(content.begin(), content.begin() + 4, "nclx"))
            continue;
        // Code points are big-endian: bytes 00 09 give 9. Bytes 6 and 7, the transfer
        // characteristics, are passed over because the conversion does not use them.
        const auto code = [&](size_t at) { return uint16_t(content[at] << 8 | content[at + 1]); };
        found = THeifColourDescription{code(4), code(8), (content[10] & 0x80) != 0};
    }
    return found;
}

// Ask this before converting: ChromaFactors has no case for the three refused matrices and would
// silently use its BT.601 defaults.
bool ConvertsAsLibheif(const THeifColourDescription& description) {
    return description.Matrix != kYCgCoMatrix &&
           std::find(std::begin(kChromaticityDerivedMatrices), std::end(kChromaticityDerivedMatrices),
                     description.Matrix) == std::end(kChromaticityDerivedMatrices);
}

void CopyYCbCrAsRgb(const THeifYCbCrPlanes& planes, const THeifColourDescription& description, int64_t left,
                    int64_t top, const THeifPlacement& placement, TBitmap32& picture,
                    const TRowsConverted& onRowsConverted) {
    // Depth is tested first, so Packed counts only beyond 8 bits.
    if (planes.Bits == 8)
        CopySamples<TSampleRow<uint8_t>>(planes, description, left, top, placement, picture, onRowsConverted);
    else if (planes.Packed)
        CopySamples<TPackedRow>(planes, description, left, top, placement, picture, onRowsConverted);
    else
        CopySamples<TSampleRow<uint16_t>>(planes, description, left, top, placement, picture,
                                          onRowsConverted);
}

// Rounds up to whole words: 4 samples take two words, 8 bytes.
size_t PackedTenBitBytes(size_t count) {
    return (count + kSamplesPerWord - 1) / kSamplesPerWord * sizeof(uint32_t);
}

void PackTenBitSamples(const uint16_t* samples, size_t count, uint8_t* packed) {
    for (size_t first = 0; first < count; first += kSamplesPerWord, packed += sizeof(uint32_t)) {
        uint32_t word = 0;
        // The last word may hold one or two samples, its unused bits left 0. The mask keeps stray
        // high bits out of the neighbouring sample.
        for (size_t i = 0; i < kSamplesPerWord && first + i < count; ++i)
            word |= (samples[first + i] & kPackedMask) << (kPackedBits * i);
        std::memcpy(packed, &word, sizeof word);
    }
}

TBitmap32 ItemPictureFromYCbCr(const THeifItem& item, const THeifYCbCrPlanes& planes,
                               const THeifColourDescription& description,
                               const TRowsConverted& onRowsConverted) {
    const THeifPlacement placement(item, uint32_t(planes.Width), uint32_t(planes.Height));
    // The size as seen is checked before the allocation, so an oversized picture fails without
    // claiming its memory.
    CheckPictureSize(placement.Width(), placement.Height());
    TBitmap32 picture;
    // Every pixel is written: what the placement keeps of the planes fills the picture.
    picture.SetSizeForOverwrite(int(placement.Width()), int(placement.Height()));
    CopyYCbCrAsRgb(planes, description, 0, 0, placement, picture, onRowsConverted);
    return picture;
}

} // namespace lumora
