/*
 * Decodes JPEG data in memory to a bitmap with libjpeg. ReadHeader sets up the decompressor and
 * reads the size and colour space, DecodeJpeg then picks the output layout and allocates the
 * bitmap, and DecodeRows fills it. These steps and the progress callback share one TDecodeContext.
 * A libjpeg error jumps back to the setjmp of the step that is running, which returns false, and
 * DecodeJpeg throws the stored message.
 */
#include "pipeline/JpegDecoder.h"

#include "pipeline/BackgroundPrefault.h"
#include "pipeline/JpegErrorManager.h"
#include "pipeline/LumoraError.h"
#include "pipeline/PictureLimits.h"

#include <cstring>
#include <memory>
#include <vector>

namespace lumora {

namespace {

// A progressive stream can hold any number of scans, each of which costs a full pass over the picture;
// real encoders write a dozen or so.
constexpr int kMaxScans = 1000;

struct TDecodeContext {
    jpeg_decompress_struct Info{};
    TJpegErrorManager Errors{};
    jpeg_progress_mgr Progress{};
    const TProgressHandler* OnProgress = nullptr;
    int LastPercent = -1;
    // Guards the destructor: jpeg_destroy_decompress runs only on a struct that
    // jpeg_create_decompress has finished setting up.
    bool Created = false;

    ~TDecodeContext() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

// Passes a percentage on only when it differs from the last one. LastPercent starts at -1, so the
// 0 before decoding is reported too.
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
    if (context->Info.input_scan_number > kMaxScans) {
        std::snprintf(context->Errors.Message, sizeof context->Errors.Message,
                      "The JPEG data holds more than %d scans", kMaxScans);
        std::longjmp(context->Errors.Jump, 1);
    }
    const jpeg_progress_mgr& p = context->Progress;
    if (p.pass_limit <= 0 || p.total_passes <= 0) return;
    // With one of 4 passes done and the next at 30 of 60, done is 100 + 50 = 150, and 150 / 4
    // reports 37 %.
    const long done = p.completed_passes * 100L + p.pass_counter * 100L / p.pass_limit;
    ReportProgress(*context, int(std::min(done / p.total_passes, 100L)));
}

// The functions below call libjpeg under setjmp; they keep no C++ object with a destructor alive.
bool ReadHeader(TDecodeContext* context, const uint8_t* data, size_t size) {
    if (setjmp(context->Errors.Jump)) return false;
    jpeg_create_decompress(&context->Info);
    context->Created = true;
    context->Info.client_data = context;
    context->Progress.progress_monitor = MonitorProgress;
    // Must come after creation, because jpeg_create_decompress clears the struct and would drop
    // the pointer.
    context->Info.progress = &context->Progress;
    jpeg_mem_src(&context->Info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&context->Info, TRUE);
    return true;
}

// Multiplies each complemented ink by the complemented black. Plain values 55 and 127 become 200
// and 128, and 200 * 128 / 255 gives 100; inverted data already holds 200 and 128.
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

bool DecodeRows(TDecodeContext* context, TBitmap32* bitmap, uint8_t* cmykRow) {
    if (setjmp(context->Errors.Jump)) return false;
    jpeg_decompress_struct& info = context->Info;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline and the CMYK
        // conversion still needs this row's number.
        const int y = int(info.output_scanline);
        JSAMPROW row = cmykRow ? cmykRow : reinterpret_cast<JSAMPROW>(bitmap->ScanLine(y));
        jpeg_read_scanlines(&info, &row, 1);
        if (cmykRow) CmykToBgra(cmykRow, bitmap->ScanLine(y), bitmap->Width(), info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return true;
}

[[noreturn]] void ThrowJpegError(const TDecodeContext& context) {
    throw ELumoraError(std::string("JPEG error: ") + context.Errors.Message);
}

} // namespace

TBitmap32 DecodeJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress) {
    auto context = std::make_unique<TDecodeContext>();
    context->OnProgress = &onProgress;
    // Installed before ReadHeader, because jpeg_create_decompress already reports its errors
    // through err.
    context->Info.err = InstallJpegErrorManager(context->Errors);
    if (!ReadHeader(context.get(), data.data(), data.size())) ThrowJpegError(*context);

    jpeg_decompress_struct& info = context->Info;
    // libjpeg converts YCCK to CMYK but not to RGB, so both four-channel kinds go through
    // CmykToBgra.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg writes blue, green, red, alpha bytes: on this little-endian layout exactly our pixel value.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;

    TBitmap32 bitmap;
    bitmap.SetSize(int(info.image_width), int(info.image_height));
    // Owned here because DecodeRows may hold no vector across its setjmp. It stays empty for other
    // pictures, whose rows libjpeg writes straight into the bitmap.
    std::vector<uint8_t> cmykRow(cmyk ? size_t(info.image_width) * 4 : 0);

    const TBackgroundPrefault prefault(bitmap.Bits(), size_t(bitmap.Width()) * size_t(bitmap.Height()) * 4);
    ReportProgress(*context, 0);
    if (!DecodeRows(context.get(), &bitmap, cmyk ? cmykRow.data() : nullptr)) ThrowJpegError(*context);
    ReportProgress(*context, 100);
    return bitmap;
}

} // namespace lumora
