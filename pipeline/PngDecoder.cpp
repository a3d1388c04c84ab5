#include "pipeline/PngDecoder.h"

#include "pipeline/LumoraError.h"
#include "pipeline/PngChunks.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <string>

namespace lumora {

namespace {

struct TPngSource {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
};

// libpng's handles and the message of the error that ended decoding. libpng reports an error through a
// callback that must not return; it jumps back to the setjmp of the C-style function that called libpng.
struct TPngContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    TPngSource Source;
    char Message[200] = "";

    ~TPngContext() {
        if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
};

void StopWithMessage(png_structp png, png_const_charp message) {
    auto* context = static_cast<TPngContext*>(png_get_error_ptr(png));
    std::snprintf(context->Message, sizeof context->Message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about chunks libpng skipped; the picture itself is whole.
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    TPngSource& source = *static_cast<TPngSource*>(png_get_io_ptr(png));
    if (count > source.Size - source.Position) png_error(png, "the data ends before the picture does");
    std::memcpy(out, source.Data + source.Position, count);
    source.Position += count;
}

// Every picture comes out as blue, green, red, alpha bytes: on this little-endian layout our pixel value.
void AskForEightBitBgra(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// The functions below call libpng under setjmp; they keep no C++ object with a destructor alive.
bool ReadHeader(TPngContext* context, int* passes) {
    if (setjmp(png_jmpbuf(context->Png))) return false;
    png_set_read_fn(context->Png, &context->Source, ReadFromMemory);
    // The size was checked against our own limit already.
    png_set_user_limits(context->Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(context->Png, context->Info);
    AskForEightBitBgra(context->Png, context->Info);
    *passes = png_set_interlace_handling(context->Png);
    png_read_update_info(context->Png, context->Info);
    return true;
}

// An interlaced picture arrives in passes, each filling in its own pixels of the rows.
bool ReadRows(TPngContext* context, TBitmap32* bitmap, int passes) {
    if (setjmp(png_jmpbuf(context->Png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < bitmap->Height(); ++y)
            png_read_row(context->Png, reinterpret_cast<png_bytep>(bitmap->ScanLine(y)), nullptr);
    return true;
}

[[noreturn]] void ThrowPngError(const TPngContext& context) {
    throw ELumoraError(std::string("Cannot decode the PNG picture: ") + context.Message);
}

} // namespace

TBitmap32 DecodePng(std::span<const uint8_t> data) {
    const TPngHeader header = CheckPngChunks(data);

    TPngContext context;
    context.Source = {data.data(), data.size(), 0};
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, StopWithMessage, IgnoreWarning);
    if (context.Png) context.Info = png_create_info_struct(context.Png);
    if (!context.Info) throw ELumoraError("Not enough memory to read a PNG picture");

    int passes = 1;
    if (!ReadHeader(&context, &passes)) ThrowPngError(context);
    if (png_get_rowbytes(context.Png, context.Info) != size_t(header.Width) * 4)
        throw ELumoraError("Cannot decode the PNG picture: its pixels cannot be read as 8-bit colours");

    TBitmap32 bitmap;
    bitmap.SetSize(int(header.Width), int(header.Height));
    if (!ReadRows(&context, &bitmap, passes)) ThrowPngError(context);
    return bitmap;
}

} // namespace lumora
