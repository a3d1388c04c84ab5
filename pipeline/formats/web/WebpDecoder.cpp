#include "pipeline/formats/web/WebpDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/web/WebpChunks.h"

#include <bit>
#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

namespace lumora {

namespace {

// libwebp's BGRA order in memory is the native 0xAARRGGBB value of a pixel on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "WebP pixels are decoded as BGRA bytes");

[[noreturn]] void Fail(const std::string& reason) {
    throw ELumoraError("Cannot decode the WEBP picture: " + reason);
}

struct TDemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using TDemuxer = std::unique_ptr<WebPDemuxer, TDemuxerDeleter>;

// The first frame of the demuxer's picture, released with it.
class TFirstFrame {
  public:
    explicit TFirstFrame(WebPDemuxer* demuxer) {
        if (!WebPDemuxGetFrame(demuxer, 1, &FIterator)) Fail("it holds no picture");
    }
    ~TFirstFrame() { WebPDemuxReleaseIterator(&FIterator); }
    TFirstFrame(const TFirstFrame&) = delete;
    TFirstFrame& operator=(const TFirstFrame&) = delete;
    const WebPIterator& operator*() const { return FIterator; }
    const WebPIterator* operator->() const { return &FIterator; }

  private:
    WebPIterator FIterator{};
};

uint32_t LittleEndian24(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
}

// The canvas an extended file declares, checked before libwebp reads the file: its sides are stored less one,
// in 24 bits each after the flags and three reserved bytes.
void CheckDeclaredCanvas(std::span<const uint8_t> data) {
    constexpr size_t kCanvasAt = 4, kCanvasEnd = kCanvasAt + 6;
    ForEachWebpChunk(data, [](std::string_view type, std::span<const uint8_t> chunk) {
        if (type == "VP8X" && chunk.size() >= kCanvasEnd)
            CheckPictureSize(int64_t(LittleEndian24(chunk.subspan(kCanvasAt))) + 1,
                             int64_t(LittleEndian24(chunk.subspan(kCanvasAt + 3))) + 1);
    });
}

WebPBitstreamFeatures Features(std::span<const uint8_t> data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
        Fail("the data is damaged or cut short");
    return features;
}

// The frame's own coded size must be the one its frame header states, within the canvas.
void CheckFramePlace(const WebPIterator& frame, const WebPBitstreamFeatures& coded, int canvasWidth,
                     int canvasHeight) {
    CheckPictureSize(coded.width, coded.height);
    if (coded.width != frame.width || coded.height != frame.height || frame.x_offset < 0 ||
        frame.y_offset < 0 || int64_t(frame.x_offset) + frame.width > canvasWidth ||
        int64_t(frame.y_offset) + frame.height > canvasHeight)
        Fail("its first frame does not fit its canvas");
}

void MakeOpaque(TBitmap32& bitmap) {
    TColor32* pixel = bitmap.Bits();
    for (size_t i = 0; i < size_t(bitmap.Width()) * size_t(bitmap.Height()); ++i)
        pixel[i] |= 0xFF000000u;
}

} // namespace

TBitmap32 DecodeWebp(std::span<const uint8_t> data, TBackground background) {
    CheckDeclaredCanvas(data);
    const bool declaresAlpha = Features(data).has_alpha;
    const WebPData whole{data.data(), data.size()};
    const TDemuxer demuxer(WebPDemux(&whole));
    if (!demuxer) Fail("the data is damaged or cut short");
    const int canvasWidth = int(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH));
    const int canvasHeight = int(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT));
    CheckPictureSize(canvasWidth, canvasHeight);
    const TFirstFrame frame(demuxer.get());
    const std::span<const uint8_t> coded(frame->fragment.bytes, frame->fragment.size);
    CheckFramePlace(*frame, Features(coded), canvasWidth, canvasHeight);

    TBitmap32 bitmap;
    const bool wholeCanvas = frame->width == canvasWidth && frame->height == canvasHeight;
    // A frame smaller than its canvas leaves the rest transparent, which turns black below.
    if (wholeCanvas)
        bitmap.SetSizeForOverwrite(canvasWidth, canvasHeight);
    else
        bitmap.SetSize(canvasWidth, canvasHeight);
    const int stride = canvasWidth * int(sizeof(TColor32));
    auto* const first = reinterpret_cast<uint8_t*>(bitmap.ScanLine(frame->y_offset) + frame->x_offset);
    const size_t frameBytes =
        size_t(stride) * size_t(frame->height - 1) + size_t(frame->width) * sizeof(TColor32);
    if (!WebPDecodeBGRAInto(coded.data(), coded.size(), first, frameBytes, stride))
        Fail("the data is damaged or cut short");
    // A file that declares no alpha is opaque, whatever alpha values its coded picture holds.
    if (!declaresAlpha) MakeOpaque(bitmap);
    DrawOverBackground(bitmap, background);
    return bitmap;
}

} // namespace lumora
