#include "pipeline/formats/heif/HevcItemDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/CodedPictureSize.h"
#include "pipeline/formats/heif/De265Library.h"
#include "pipeline/formats/heif/DecoderWorkingMemory.h"
#include "pipeline/formats/heif/HeifColourConversion.h"
#include "pipeline/formats/heif/HeifCopiedPlanes.h"
#include "pipeline/formats/heif/HevcUnits.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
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

// A decoded picture's samples, copied out of the decoder so that the decoder's memory can go first.
class THevcSamples {
  public:
    // The samples of a picture of three planes of one depth; false (nothing kept) for any other.
    bool Take(const de265_image* image);
    bool Taken() const { return FSamples.has_value(); }

    const THeifYCbCrPlanes& Planes() const { return FSamples->Planes(); }
    void ReleaseRows(int64_t lumaRows) const { FSamples->ReleaseRows(lumaRows); }
    // The colour description its stream states, as libheif takes it.
    const THeifColourDescription& StreamColours() const { return FColours; }

  private:
    std::optional<TCopiedYCbCrPlanes> FSamples;
    THeifColourDescription FColours;
};

bool THevcSamples::Take(const de265_image* image) {
    const TDe265Library& de265 = De265();
    FSamples.reset();
    THeifYCbCrPlanes source;
    switch (de265.de265_get_chroma_format(image)) {
    case de265_chroma_420: source.ChromaShiftX = 1, source.ChromaShiftY = 1; break;
    case de265_chroma_422: source.ChromaShiftX = 1; break;
    case de265_chroma_444: break;
    default: return false;
    }
    source.Bits = de265.de265_get_bits_per_pixel(image, 0);
    for (int c = 1; c < 3; ++c)
        if (de265.de265_get_bits_per_pixel(image, c) != source.Bits) return false;
    source.Width = de265.de265_get_image_width(image, 0);
    source.Height = de265.de265_get_image_height(image, 0);
    if (source.Bits < 8 || source.Bits > 16 || source.Width <= 0 || source.Height <= 0) return false;
    const size_t sampleBytes = source.Bits > 8 ? 2 : 1;
    for (int c = 0; c < 3; ++c) {
        const int shiftX = c > 0 ? source.ChromaShiftX : 0, shiftY = c > 0 ? source.ChromaShiftY : 0;
        const int width = de265.de265_get_image_width(image, c), height = de265.de265_get_image_height(image, c);
        if (width != (source.Width + shiftX) >> shiftX || height != (source.Height + shiftY) >> shiftY)
            return false;
        int stride = 0;
        source.Planes[c] = de265.de265_get_image_plane(image, c, &stride);
        source.Strides[c] = stride;
        if (!source.Planes[c] || stride < 0 || size_t(stride) < size_t(width) * sampleBytes) return false;
    }
    FSamples.emplace(source);
    FColours = {uint16_t(de265.de265_get_image_colour_primaries(image)),
                uint16_t(de265.de265_get_image_matrix_coefficients(image)),
                de265.de265_get_image_full_range_flag(image) != 0};
    return true;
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
    // The copied rows go as they are converted, so that the picture takes their place.
    return ItemPictureFromYCbCr(item, samples.Planes(), colours,
                                [&](int64_t rows) { samples.ReleaseRows(rows); });
}

} // namespace lumora
