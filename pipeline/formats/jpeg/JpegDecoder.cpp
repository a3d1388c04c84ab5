#include "pipeline/formats/jpeg/JpegDecoder.h"

#include "pipeline/core/DecodeCompanion.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/jpeg/JpegErrorManager.h"
#include "pipeline/formats/jpeg/JpegScans.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <jerror.h>
#include <memory>
#include <string>
#include <vector>

namespace lumora {

namespace {

// A progressive stream can hold any number of scans, each of which costs a full pass over the picture;
// real encoders write a dozen or so.
constexpr size_t kMaxScans = 100;
// libjpeg keeps a whole-picture buffer of coefficients for progressive and multi-scan streams: two bytes a
// sample, four samples a pixel at most for the colour spaces we convert. Its tables, row buffers and the
// padding of the last blocks come on top, whatever the picture's size.
constexpr uint64_t kMaxLibjpegBytesPerPixel = 8;
constexpr uint64_t kLibjpegWorkingBytes = uint64_t(64) << 20;
// Stored rows decoded before they are laid into their upright places, for a picture turned as it is read.
constexpr int kStripRows = 16;

struct TDecodeContext {
    jpeg_decompress_struct Info{};
    TJpegErrorManager Errors{};
    jpeg_progress_mgr Progress{};
    const TProgressHandler* OnProgress = nullptr;
    int LastPercent = -1;
    bool Created = false;

    ~TDecodeContext() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

void ReportProgress(TDecodeContext& context, int percent) {
    if (percent == context.LastPercent || !*context.OnProgress) return;
    context.LastPercent = percent;
    try {
        (*context.OnProgress)(percent);
    } catch (...) {
        // A progress display must not unwind through libjpeg's C frames.
    }
}

void MonitorProgress(j_common_ptr cinfo) {
    auto* context = static_cast<TDecodeContext*>(cinfo->client_data);
    const jpeg_progress_mgr& p = context->Progress;
    if (p.pass_limit <= 0 || p.total_passes <= 0) return;
    const long done = p.completed_passes * 100L + p.pass_counter * 100L / p.pass_limit;
    ReportProgress(*context, int(std::min(done / p.total_passes, 100L)));
}

// Beyond this libjpeg stops with "backing store not supported" instead of allocating.
long LibjpegMemoryLimit() {
    return long(
        std::min<uint64_t>(MaxPicturePixels() * kMaxLibjpegBytesPerPixel + kLibjpegWorkingBytes, LONG_MAX));
}

// The functions below call libjpeg under setjmp; they keep no C++ object with a destructor alive.
bool ReadHeader(TDecodeContext* context, const uint8_t* data, size_t size) {
    if (setjmp(context->Errors.Jump)) return false;
    jpeg_create_decompress(&context->Info);
    context->Created = true;
    context->Info.mem->max_memory_to_use = LibjpegMemoryLimit();
    context->Info.client_data = context;
    context->Progress.progress_monitor = MonitorProgress;
    context->Info.progress = &context->Progress;
    jpeg_mem_src(&context->Info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&context->Info, TRUE);
    return true;
}

void CmykToBgra(const uint8_t* cmyk, TColor32* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        // Adobe writes CMYK inverted; plain CMYK needs the complement first.
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
        const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        out[x] = Color32(uint8_t(c * k / 255), uint8_t(m * k / 255), uint8_t(y * k / 255));
    }
}

// Where decoded rows go: straight into the picture, with a companion beside the decoder, or, for a picture
// turned as it is read, into a strip of rows that is counted, when asked, and laid into its upright places
// whenever it is full.
struct TRowTarget {
    TBitmap32* Picture;
    TDecodeCompanion* Companion;  // when the picture is stored as it is seen
    const TUprightPlaces* Places; // when it is turned
    TColor32* Strip;              // kStripRows stored rows, when it is turned
    TLevelCounter* Counter;       // when a turned picture's levels are to be counted

    TColor32* Row(int y) const {
        return Places ? Strip + size_t(y % kStripRows) * size_t(Places->StoredWidth()) : Picture->ScanLine(y);
    }

    void RowsDone(int rows, int height) const {
        if (!Places) {
            Companion->RowsDone(rows);
            return;
        }
        if (rows % kStripRows != 0 && rows != height) return;
        const int first = (rows - 1) / kStripRows * kStripRows;
        if (Counter)
            for (int y = first; y < rows; ++y)
                Counter->CountRow(Row(y), Places->StoredWidth());
        Places->Place(Strip, first, rows - first, *Picture);
    }
};

bool DecodeRows(TDecodeContext* context, const TRowTarget* target, uint8_t* cmykRow) {
    if (setjmp(context->Errors.Jump)) return false;
    jpeg_decompress_struct& info = context->Info;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        TColor32* out = target->Row(y);
        JSAMPROW row = cmykRow ? cmykRow : reinterpret_cast<JSAMPROW>(out);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmykRow) CmykToBgra(cmykRow, out, width, info.saw_Adobe_marker);
        target->RowsDone(y + 1, height);
    }
    jpeg_finish_decompress(&info);
    return true;
}

[[noreturn]] void ThrowJpegError(const TDecodeContext& context) {
    if (context.Errors.Public.msg_code == JERR_NO_BACKING_STORE)
        throw ELumoraError("JPEG error: decoding the picture needs more than the " +
                           std::to_string(LibjpegMemoryLimit() >> 20) +
                           " MiB allowed for a picture at the picture size limit (MaxPicturePixels)");
    throw ELumoraError(std::string("JPEG error: ") + context.Errors.Message);
}

void CheckScanCount(std::span<const uint8_t> data) {
    const size_t scans = CountJpegScans(data);
    if (scans > kMaxScans)
        throw ELumoraError("JPEG error: the picture holds " + std::to_string(scans) +
                           " scans, more than the " + std::to_string(kMaxScans) + " a picture may have");
}

// Every Huffman-coded block costs at least one bit, its DC difference, all of it after the first scan
// header; a frame that declares more blocks than the data can hold is refused before the picture is
// allocated. Arithmetic coding can spend less than a bit on a block and is left to the end-of-data check.
void CheckDataCanHoldFrame(const jpeg_decompress_struct& info) {
    if (info.arith_code) return;
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += uint64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    const uint64_t needed = (blocks + 7) / 8;
    const uint64_t held = info.src->bytes_in_buffer;
    if (held < needed)
        throw ELumoraError("JPEG error: the data is cut short: a " + std::to_string(info.image_width) +
                           " x " + std::to_string(info.image_height) + " picture needs at least " +
                           std::to_string(needed) + " bytes of image data, the file holds " +
                           std::to_string(held));
}

} // namespace

TBitmap32 DecodeJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress,
                     std::optional<TLevelCounts>* levels, uint32_t orientation) {
    if (levels) levels->reset();
    auto context = std::make_unique<TDecodeContext>();
    context->OnProgress = &onProgress;
    context->Info.err = InstallJpegErrorManager(context->Errors);
    CheckScanCount(data);
    if (!ReadHeader(context.get(), data.data(), data.size())) ThrowJpegError(*context);

    jpeg_decompress_struct& info = context->Info;
    CheckPictureSize(info.image_width, info.image_height);
    CheckDataCanHoldFrame(info);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg writes blue, green, red, alpha bytes: on this little-endian layout exactly our pixel value.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    const int width = int(info.image_width), height = int(info.image_height);

    const bool turned = orientation >= 2 && orientation <= 8;
    const TUprightPlaces places(width, height, turned ? orientation : kStoredUpright);
    TBitmap32 bitmap;
    // Every row is decoded or the read fails.
    bitmap.SetSizeForOverwrite(places.UprightWidth(), places.UprightHeight());
    std::vector<uint8_t> cmykRow(cmyk ? size_t(width) * 4 : 0);
    std::vector<TColor32> strip(turned ? size_t(width) * kStripRows : 0);

    // A turned picture's rows are not filled from the top, which the companion follows: its decoder counts
    // the levels itself, each strip while it is at hand.
    std::optional<TDecodeCompanion> companion;
    if (!turned) companion.emplace(bitmap, levels != nullptr);
    std::optional<TLevelCounter> counter;
    if (turned && levels) counter.emplace();
    const TRowTarget target{&bitmap, companion ? &*companion : nullptr, turned ? &places : nullptr, strip.data(),
                            counter ? &*counter : nullptr};
    ReportProgress(*context, 0);
    if (!DecodeRows(context.get(), &target, cmyk ? cmykRow.data() : nullptr)) ThrowJpegError(*context);
    if (levels && companion) *levels = companion->FinishCounting();
    if (counter) counter->AddTo(levels->emplace());
    ReportProgress(*context, 100);
    return bitmap;
}

} // namespace lumora
