#include "pipeline/output/JpegEncoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/jpeg/JpegErrorManager.h"

#include <algorithm>
#include <memory>
#include <new>

namespace lumora {

namespace {

constexpr size_t kOutputChunk = 64 * 1024;
// libjpeg is shown the stream's free tail this much at a time beyond the first chunk: what it is shown is
// written to (and so resident) before it is used.
constexpr size_t kOutputStep = 1024 * 1024;

struct TEncodeContext {
    jpeg_compress_struct Info{};
    TJpegErrorManager Errors{};
    jpeg_destination_mgr Destination{};
    std::vector<uint8_t> Stream;
    bool Created = false;

    ~TEncodeContext() {
        if (Created) jpeg_destroy_compress(&Info);
    }
};

bool TryResize(std::vector<uint8_t>& stream, size_t size) {
    try {
        stream.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The destination grows a vector; libjpeg only ever sees its free tail. An exception must not cross
// libjpeg's C frames, so a failed allocation leaves through libjpeg's own error exit.
void ResizeStream(TEncodeContext* context, size_t size) {
    if (!TryResize(context->Stream, size)) {
        std::snprintf(context->Errors.Message, sizeof context->Errors.Message,
                      "Out of memory for the JPEG stream");
        std::longjmp(context->Errors.Jump, 1);
    }
}

void InitDestination(j_compress_ptr cinfo) {
    auto* context = static_cast<TEncodeContext*>(cinfo->client_data);
    ResizeStream(context, kOutputChunk);
    context->Destination.next_output_byte = context->Stream.data();
    context->Destination.free_in_buffer = context->Stream.size();
}

boolean GrowDestination(j_compress_ptr cinfo) {
    auto* context = static_cast<TEncodeContext*>(cinfo->client_data);
    const size_t used = context->Stream.size();
    ResizeStream(context, used + std::min(used, kOutputStep));
    context->Destination.next_output_byte = context->Stream.data() + used;
    context->Destination.free_in_buffer = context->Stream.size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* context = static_cast<TEncodeContext*>(cinfo->client_data);
    context->Stream.resize(context->Stream.size() - context->Destination.free_in_buffer);
}

// Calls libjpeg under setjmp; holds no C++ object with a destructor. rowBuffer has width * 3 bytes.
bool Compress(TEncodeContext* context, const TBitmap32* picture, int quality, uint8_t* rowBuffer) {
    if (setjmp(context->Errors.Jump)) return false;
    jpeg_compress_struct& info = context->Info;
    jpeg_create_compress(&info);
    context->Created = true;
    info.client_data = context;
    context->Destination.init_destination = InitDestination;
    context->Destination.empty_output_buffer = GrowDestination;
    context->Destination.term_destination = TermDestination;
    info.dest = &context->Destination;

    info.image_width = JDIMENSION(picture->Width());
    info.image_height = JDIMENSION(picture->Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // jpeg_set_defaults already chose most of these; they are the stream's contract, so state them.
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.dct_method = JDCT_FLOAT;
    info.optimize_coding = FALSE;
    info.restart_interval = 0;
    info.restart_in_rows = 0;
    info.smoothing_factor = 0;
    info.write_JFIF_header = TRUE;
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 1;
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    info.write_Adobe_marker = FALSE;

    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const TColor32* src = picture->ScanLine(int(info.next_scanline));
        uint8_t* out = rowBuffer;
        for (int x = 0; x < picture->Width(); ++x) {
            *out++ = RedComponent(src[x]);
            *out++ = GreenComponent(src[x]);
            *out++ = BlueComponent(src[x]);
        }
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// Room for as much as a 4:2:0 stream of the picture takes at most in practice (3 bytes a pixel of its
// whole blocks, as TurboJPEG bounds it), so that the stream never moves while it grows: moving it would
// hold it twice. The room is only address space until written. Without it the stream grows as it goes.
void ReserveStream(std::vector<uint8_t>& stream, const TBitmap32& picture) {
    constexpr size_t kBlockSide = 16, kBytesPerPixel = 3, kHeaders = 2048;
    const auto padded = [](int side) { return (size_t(side) + kBlockSide - 1) / kBlockSide * kBlockSide; };
    try {
        stream.reserve(padded(picture.Width()) * padded(picture.Height()) * kBytesPerPixel + kHeaders);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap32& picture, int quality) {
    if (picture.Empty()) throw ELumoraError("Cannot write an empty picture as JPEG");
    if (quality < kLowestJpegQuality || quality > kHighestJpegQuality)
        throw ELumoraError("The JPEG quality must be from 1 to 100, not " + std::to_string(quality));
    constexpr int kMaxJpegSide = 65500;
    if (picture.Width() > kMaxJpegSide || picture.Height() > kMaxJpegSide)
        throw ELumoraError("JPEG cannot store a picture of " + std::to_string(picture.Width()) + " x " +
                           std::to_string(picture.Height()) + " pixels (at most 65500 on a side)");
    auto context = std::make_unique<TEncodeContext>();
    ReserveStream(context->Stream, picture);
    context->Info.err = InstallJpegErrorManager(context->Errors);
    std::vector<uint8_t> rowBuffer(size_t(picture.Width()) * 3);
    if (!Compress(context.get(), &picture, quality, rowBuffer.data()))
        throw ELumoraError(std::string("JPEG error: ") + context->Errors.Message);
    return std::move(context->Stream);
}

} // namespace lumora
