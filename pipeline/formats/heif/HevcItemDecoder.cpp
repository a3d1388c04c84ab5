#include "pipeline/formats/heif/HevcItemDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/CodedPictureSize.h"
#include "pipeline/formats/heif/De265Library.h"
#include "pipeline/formats/heif/DecoderWorkingMemory.h"
#include "pipeline/formats/heif/HeifColourConversion.h"
#include "pipeline/formats/heif/HevcUnits.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace lumora {

namespace {

[[noreturn]] void ThrowUndecodable(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + reason);
}

// The length field libheif reads before every unit of the item's data, whatever hvcC states.
constexpr size_t kLibheifLengthSize = 4;

struct TDecoderFree {
    void operator()(de265_decoder_context* decoder) const { De265().de265_free_decoder(decoder); }
};
using TDecoderOwner = std::unique_ptr<de265_decoder_context, TDecoderFree>;

// A decoded picture's samples, copied out of the decoder so that the decoder's memory can go first; 10-bit
// samples packed.
class THevcSamples {
  public:
    // The samples of a picture of three planes of one depth; false (nothing kept) for any other.
    bool Take(const de265_image* image);
    bool Taken() const { return FTaken; }

    THeifYCbCrPlanes Planes() const;
    // The colour description its stream states, as libheif takes it.
    const THeifColourDescription& StreamColours() const { return FColours; }

  private:
    bool FTaken = false;
    // The usual depth beyond 8 bits, kept packed: the copy then takes less than the decoder's own picture.
    static constexpr int kPackedDepth = 10;

    bool FPacked = false;
    int FWidth = 0, FHeight = 0, FBits = 8, FShiftX = 0, FShiftY = 0;
    std::unique_ptr<uint8_t[]> FPlanes[3];
    ptrdiff_t FStrides[3] = {};
    THeifColourDescription FColours;
};

bool THevcSamples::Take(const de265_image* image) {
    const TDe265Library& de265 = De265();
    FTaken = false;
    for (std::unique_ptr<uint8_t[]>& plane : FPlanes)
        plane.reset();
    switch (de265.de265_get_chroma_format(image)) {
    case de265_chroma_420: FShiftX = 1, FShiftY = 1; break;
    case de265_chroma_422: FShiftX = 1, FShiftY = 0; break;
    case de265_chroma_444: FShiftX = 0, FShiftY = 0; break;
    default: return false;
    }
    FBits = de265.de265_get_bits_per_pixel(image, 0);
    for (int c = 1; c < 3; ++c)
        if (de265.de265_get_bits_per_pixel(image, c) != FBits) return false;
    FWidth = de265.de265_get_image_width(image, 0);
    FHeight = de265.de265_get_image_height(image, 0);
    if (FBits < 8 || FBits > 16 || FWidth <= 0 || FHeight <= 0) return false;
    const size_t sampleBytes = FBits > 8 ? 2 : 1;
    FPacked = FBits == kPackedDepth;
    for (int c = 0; c < 3; ++c) {
        const int width = de265.de265_get_image_width(image, c), height = de265.de265_get_image_height(image, c);
        if (width != (FWidth + FShiftX * (c > 0)) >> (FShiftX * (c > 0)) ||
            height != (FHeight + FShiftY * (c > 0)) >> (FShiftY * (c > 0)))
            return false;
        int stride = 0;
        const uint8_t* source = de265.de265_get_image_plane(image, c, &stride);
        const size_t sourceBytes = size_t(width) * sampleBytes;
        if (!source || stride < 0 || size_t(stride) < sourceBytes) return false;
        const size_t rowBytes = FPacked ? PackedTenBitBytes(size_t(width)) : sourceBytes;
        FPlanes[c] = std::make_unique_for_overwrite<uint8_t[]>(rowBytes * size_t(height));
        FStrides[c] = ptrdiff_t(rowBytes);
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = source + size_t(stride) * size_t(y);
            uint8_t* to = FPlanes[c].get() + rowBytes * size_t(y);
            if (FPacked)
                PackTenBitSamples(reinterpret_cast<const uint16_t*>(from), size_t(width), to);
            else
                std::copy_n(from, rowBytes, to);
        }
    }
    FColours = {uint16_t(de265.de265_get_image_colour_primaries(image)),
                uint16_t(de265.de265_get_image_matrix_coefficients(image)),
                de265.de265_get_image_full_range_flag(image) != 0};
    FTaken = true;
    return true;
}

THeifYCbCrPlanes THevcSamples::Planes() const {
    THeifYCbCrPlanes planes;
    planes.Width = FWidth;
    planes.Height = FHeight;
    planes.Bits = FBits;
    planes.ChromaShiftX = FShiftX;
    planes.ChromaShiftY = FShiftY;
    planes.Packed = FPacked;
    for (int c = 0; c < 3; ++c) {
        planes.Planes[c] = FPlanes[c].get();
        planes.Strides[c] = FStrides[c];
    }
    return planes;
}

const THeifProperty& Configuration(const THeifItem& item) {
    const auto config = std::find_if(item.Properties.begin(), item.Properties.end(),
                                     [](const THeifProperty& p) { return p.Type == FourCc("hvcC"); });
    if (config == item.Properties.end()) ThrowUndecodable("its HEVC picture has no decoder configuration");
    return *config;
}

// Hands the decoder a unit, once any size it declares is found within the limit. A unit the decoder refuses
// (shorter than its header) is left out, as libheif leaves it.
void Push(de265_decoder_context* decoder, std::span<const uint8_t> unit) {
    if (const std::optional<TCodedSize> size = HevcSequenceSize(unit)) CheckPictureSize(size->Width, size->Height);
    if (unit.size() > size_t(INT_MAX)) ThrowUndecodable("a unit of its HEVC stream is larger than any picture's");
    De265().de265_push_NAL(decoder, unit.data(), int(unit.size()), 0, nullptr);
}

// As libheif does: the configuration's parameter sets, then the item's units; then every picture the
// stream gives is taken, the last one kept, until the decoder is done or stops on an error.
THevcSamples Decode(const THeifItem& item, const THevcConfiguration& configuration) {
    TDecoderOwner decoder(De265().de265_new_decoder());
    if (!decoder) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    De265().de265_start_worker_threads(decoder.get(),
                                       RowThreadCount(int(item.Height), int64_t(item.Width) * item.Height));
    for (const std::span<const uint8_t> unit : configuration.ParameterSets)
        Push(decoder.get(), unit);
    {
        std::vector<uint8_t> data;
        for (const std::span<const uint8_t> extent : item.Data)
            data.insert(data.end(), extent.begin(), extent.end());
        THevcUnitReader units(data, kLibheifLengthSize);
        while (const std::optional<std::span<const uint8_t>> unit = units.Next())
            Push(decoder.get(), *unit);
        if (units.CutShort()) ThrowUndecodable("its HEVC stream is cut short");
    }
    De265().de265_flush_data(decoder.get());

    THevcSamples samples;
    bool pictures = false;
    int more = 1;
    while (more) {
        more = 0;
        if (De265().de265_decode(decoder.get(), &more) != DE265_OK) break;
        if (const de265_image* image = De265().de265_get_next_picture(decoder.get())) {
            pictures = true;
            samples.Take(image);
            De265().de265_release_next_picture(decoder.get());
        }
    }
    if (!pictures) ThrowUndecodable("its HEVC stream cannot be decoded");
    return samples;
}

} // namespace

std::optional<TBitmap32> DecodeOpaqueHevcItem(const THeifItem& item) {
    const THevcConfiguration configuration = ReadHevcConfiguration(Configuration(item).Content);
    if (!item.DataFound) ThrowUndecodable("its HEVC picture's data is not in the file");
    if (configuration.LengthSize != kLibheifLengthSize) return std::nullopt;
    const THevcSamples samples = Decode(item, configuration);
    ReturnDecoderWorkingMemory();
    if (!samples.Taken()) return std::nullopt;
    const THeifColourDescription colours = ItemColourDescription(item).value_or(samples.StreamColours());
    if (!ConvertsAsLibheif(colours)) return std::nullopt;
    return ItemPictureFromYCbCr(item, samples.Planes(), colours);
}

} // namespace lumora
