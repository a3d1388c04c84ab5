#include "pipeline/formats/heif/Av1ItemDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/Av1FrameMemory.h"
#include "pipeline/formats/heif/Dav1dLibrary.h"
#include "pipeline/formats/heif/DecoderWorkingMemory.h"
#include "pipeline/formats/heif/HeifColourConversion.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lumora {

namespace {

[[noreturn]] void ThrowUndecodable(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + reason);
}

// The stream libheif hands its AV1 decoder: the configuration's OBUs (after the four bytes of the av1C
// record), then the item's data, extent after extent.
std::vector<uint8_t> CodedStream(const THeifItem& item) {
    const auto config = std::find_if(item.Properties.begin(), item.Properties.end(),
                                     [](const THeifProperty& p) { return p.Type == FourCc("av1C"); });
    constexpr size_t kRecordBytes = 4;
    if (config == item.Properties.end() || config->Content.size() < kRecordBytes)
        ThrowUndecodable("its AV1 picture has no decoder configuration");
    if (!item.DataFound) ThrowUndecodable("its AV1 picture's data is not in the file");
    std::vector<uint8_t> stream(config->Content.begin() + kRecordBytes, config->Content.end());
    for (const std::span<const uint8_t> extent : item.Data)
        stream.insert(stream.end(), extent.begin(), extent.end());
    return stream;
}

struct TContextClose {
    void operator()(Dav1dContext* context) const { Dav1d().dav1d_close(&context); }
};
using TContextOwner = std::unique_ptr<Dav1dContext, TContextClose>;

// dav1d reads the bytes where they are; the stream outlives the decoding.
void KeepBytes(const uint8_t*, void*) {}

class TDataOwner {
  public:
    explicit TDataOwner(std::vector<uint8_t>& bytes) {
        if (Dav1d().dav1d_data_wrap(&FData, bytes.data(), bytes.size(), KeepBytes, nullptr) < 0)
            ThrowUndecodable("its AV1 picture has no data");
    }
    ~TDataOwner() {
        if (FData.sz) Dav1d().dav1d_data_unref(&FData);
    }
    TDataOwner(const TDataOwner&) = delete;
    TDataOwner& operator=(const TDataOwner&) = delete;
    Dav1dData& Data() { return FData; }

  private:
    Dav1dData FData{};
};

TContextOwner OpenDecoder() {
    Dav1dSettings settings;
    Dav1d().dav1d_default_settings(&settings);
    // One frame is decoded: decoding frames side by side only adds buffers of a frame's coefficients.
    settings.max_frame_delay = 1;
    settings.all_layers = 0;
    settings.frame_size_limit = unsigned(std::min<uint64_t>(MaxPicturePixels(), std::numeric_limits<unsigned>::max()));
    settings.allocator = FrameAllocator();
    Dav1dContext* context = nullptr;
    if (Dav1d().dav1d_open(&context, &settings) < 0) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    return TContextOwner(context);
}


// The decoded frame, with no more of dav1d's memory kept than its samples: the decoder is closed once the
// frame is out.
class TAv1Picture {
  public:
    explicit TAv1Picture(const THeifItem& item);
    ~TAv1Picture() { Dav1d().dav1d_picture_unref(&FPicture); }
    TAv1Picture(const TAv1Picture&) = delete;
    TAv1Picture& operator=(const TAv1Picture&) = delete;

    // Its colour planes; none for a monochrome picture.
    std::optional<THeifYCbCrPlanes> Planes() const;
    // The colour description its sequence header states, as libheif takes it.
    THeifColourDescription StreamColours() const;
    // Hands back the memory of its first luma rows and of the chroma rows they use alone.
    void ReleaseRows(int64_t lumaRows) const;

  private:
    Dav1dPicture FPicture{};
};

TAv1Picture::TAv1Picture(const THeifItem& item) {
    std::vector<uint8_t> stream = CodedStream(item);
    const TContextOwner context = OpenDecoder();
    TDataOwner data(stream);
    // As libheif does: data is sent until the decoder holds it all, then a picture is asked for, once more
    // after the decoder has drained.
    // Each round consumes data or gives the picture; the count only guards against a decoder that does
    // neither.
    bool drained = false;
    for (size_t round = 0; round <= stream.size() + 1; ++round) {
        const int sent = Dav1d().dav1d_send_data(context.get(), &data.Data());
        if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) break;
        const int got = Dav1d().dav1d_get_picture(context.get(), &FPicture);
        if (got >= 0) return;
        if (got != DAV1D_ERR(EAGAIN) || drained) break;
        drained = data.Data().sz == 0;
    }
    ThrowUndecodable("its AV1 stream cannot be decoded");
}

std::optional<THeifYCbCrPlanes> TAv1Picture::Planes() const {
    THeifYCbCrPlanes planes;
    switch (FPicture.p.layout) {
    case DAV1D_PIXEL_LAYOUT_I420: planes.ChromaShiftX = 1, planes.ChromaShiftY = 1; break;
    case DAV1D_PIXEL_LAYOUT_I422: planes.ChromaShiftX = 1; break;
    case DAV1D_PIXEL_LAYOUT_I444: break;
    default: return std::nullopt;
    }
    planes.Width = FPicture.p.w;
    planes.Height = FPicture.p.h;
    planes.Bits = FPicture.p.bpc;
    for (int i = 0; i < 3; ++i) {
        planes.Planes[i] = static_cast<const uint8_t*>(FPicture.data[i]);
        planes.Strides[i] = FPicture.stride[i > 0 ? 1 : 0];
    }
    return planes;
}

void TAv1Picture::ReleaseRows(int64_t lumaRows) const {
    const int chromaShiftY = FPicture.p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
    ReleaseFrameRows(FPicture, 0, int(lumaRows));
    for (int plane = 1; plane < 3; ++plane)
        ReleaseFrameRows(FPicture, plane, int(lumaRows >> chromaShiftY));
}

THeifColourDescription TAv1Picture::StreamColours() const {
    const Dav1dSequenceHeader& header = *FPicture.seq_hdr;
    return {uint16_t(header.pri), uint16_t(header.mtrx), header.color_range != 0};
}

} // namespace

std::optional<TBitmap32> DecodeOpaqueAv1Item(const THeifItem& item) {
    const TAv1Picture decoded(item);
    // The decoder is closed; its working memory goes back before the picture is allocated.
    ReturnDecoderWorkingMemory();
    const std::optional<THeifYCbCrPlanes> planes = decoded.Planes();
    const THeifColourDescription colours = ItemColourDescription(item).value_or(decoded.StreamColours());
    if (!planes || !ConvertsAsLibheif(colours)) return std::nullopt;
    // The frame's rows go as they are converted, so that the picture takes their place.
    return ItemPictureFromYCbCr(item, *planes, colours, [&](int64_t rows) { decoded.ReleaseRows(rows); });
}

} // namespace lumora
