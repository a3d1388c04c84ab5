#include "pipeline/formats/png/PngDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/png/PngChunks.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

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

bool HasAlpha(png_structp png, png_infop info) {
    return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
}

// Every picture comes out as blue, green, red, alpha bytes: on this little-endian layout our pixel value.
void AskForEightBitBgra(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!HasAlpha(png, info)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Red, green, blue and alpha as 16-bit numbers in this machine's order.
void AskForSixteenBitRgba(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_swap(png);
    if (!HasAlpha(png, info)) png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
}

// Which pictures are read at 16 bits a sample rather than 8.
enum class TWideWhen { SixteenBitWithAlpha, SixteenBit, Never };

// The functions below call libpng under setjmp; they keep no C++ object with a destructor alive.
bool ReadHeader(TPngContext* context, TWideWhen wideWhen, bool* wide, int* passes) {
    if (setjmp(png_jmpbuf(context->Png))) return false;
    png_set_read_fn(context->Png, &context->Source, ReadFromMemory);
    // The size was checked against our own limit already.
    png_set_user_limits(context->Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(context->Png, context->Info);
    const bool sixteenBit = png_get_bit_depth(context->Png, context->Info) == 16;
    *wide = sixteenBit && (wideWhen == TWideWhen::SixteenBit || (wideWhen == TWideWhen::SixteenBitWithAlpha &&
                                                                 HasAlpha(context->Png, context->Info)));
    if (*wide)
        AskForSixteenBitRgba(context->Png, context->Info);
    else
        AskForEightBitBgra(context->Png, context->Info);
    *passes = png_set_interlace_handling(context->Png);
    png_read_update_info(context->Png, context->Info);
    return true;
}

// An interlaced picture arrives in passes, each filling in its own pixels of the rows; rowAt gives the
// memory of a row, which keeps what earlier passes put there.
template <typename TRowAt> bool ReadRows(TPngContext* context, int height, int passes, TRowAt rowAt) {
    if (setjmp(png_jmpbuf(context->Png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_read_row(context->Png, reinterpret_cast<png_bytep>(rowAt(y)), nullptr);
    return true;
}

// A 16-bit colour drawn over black as Qt's 16-bit pictures are, then rounded to 8 bits: the colour is
// multiplied by the alpha at 16 bits and only the product is rounded. Over white, what the alpha leaves of
// the background is added at 16 bits too.
uint8_t WideOverBackground(uint16_t channel, uint16_t alpha, bool white) {
    uint32_t drawn = channel;
    if (alpha == 0) drawn = 0;
    if (alpha != 0 && alpha != 0xFFFF) {
        const uint64_t product = uint64_t(channel) * alpha;
        drawn = uint32_t((product + (product >> 16) + 0x8000) >> 16);
    }
    if (white) drawn += 0xFFFFu - alpha;
    const uint32_t rounded = drawn + 128;
    return uint8_t((rounded - (rounded >> 8)) >> 8);
}

void PutWideRowOverBackground(const uint16_t* rgba, TColor32* row, int width, bool white) {
    for (int x = 0; x < width; ++x, rgba += 4)
        row[x] =
            Color32(WideOverBackground(rgba[0], rgba[3], white), WideOverBackground(rgba[1], rgba[3], white),
                    WideOverBackground(rgba[2], rgba[3], white));
}

[[noreturn]] void ThrowPngError(const TPngContext& context) {
    throw ELumoraError(std::string("Cannot decode the PNG picture: ") + context.Message);
}

// A PNG opened and its header read, with libpng asked for 8 or 16-bit samples as wideWhen says.
struct TOpenPng {
    TPngContext Context;
    TPngHeader Header;
    bool Wide = false;
    int Passes = 1;

    TOpenPng(std::span<const uint8_t> data, TWideWhen wideWhen) : Header(CheckPngChunks(data)) {
        Context.Source = {data.data(), data.size(), 0};
        Context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Context, StopWithMessage, IgnoreWarning);
        if (Context.Png) Context.Info = png_create_info_struct(Context.Png);
        if (!Context.Info) throw ELumoraError("Not enough memory to read a PNG picture");
        if (!ReadHeader(&Context, wideWhen, &Wide, &Passes)) ThrowPngError(Context);
        if (png_get_rowbytes(Context.Png, Context.Info) != size_t(Header.Width) * 4 * (Wide ? 2 : 1))
            throw ELumoraError("Cannot decode the PNG picture: its pixels cannot be read as 8-bit colours");
    }
};

// The picture at 8 bits a sample, drawn over the background when one is given; a wide one can only be read
// so.
TBitmap32 ReadBitmap(TOpenPng& png, std::optional<TBackground> background) {
    TPngContext& context = png.Context;
    const int passes = png.Passes;
    const size_t samples = size_t(png.Header.Width) * 4;

    TBitmap32 bitmap;
    bitmap.SetSize(int(png.Header.Width), int(png.Header.Height));
    const int width = bitmap.Width();
    const bool white = background == TBackground::White;
    const int height = bitmap.Height();
    if (!png.Wide) {
        if (!ReadRows(&context, height, passes, [&](int y) { return bitmap.ScanLine(y); }))
            ThrowPngError(context);
        if (background) DrawOverBackground(bitmap, *background);
    } else if (passes == 1) {
        // One 16-bit row at a time: the picture costs its 8-bit pixels and one row more.
        std::vector<uint16_t> row(samples);
        if (!ReadRows(&context, height, passes, [&](int y) {
                if (y > 0) PutWideRowOverBackground(row.data(), bitmap.ScanLine(y - 1), width, white);
                return row.data();
            }))
            ThrowPngError(context);
        PutWideRowOverBackground(row.data(), bitmap.ScanLine(height - 1), width, white);
    } else {
        // The passes of an interlaced picture add to every row, so all rows stay at 16 bits to the end.
        std::vector<uint16_t> rows(samples * size_t(height));
        if (!ReadRows(&context, height, passes, [&](int y) { return rows.data() + samples * size_t(y); }))
            ThrowPngError(context);
        for (int y = 0; y < height; ++y)
            PutWideRowOverBackground(rows.data() + samples * size_t(y), bitmap.ScanLine(y), width, white);
    }
    return bitmap;
}

} // namespace

TBitmap32 DecodePng(std::span<const uint8_t> data) {
    TOpenPng png(data, TWideWhen::Never);
    return ReadBitmap(png, std::nullopt);
}

TBitmap32 DecodePngOverBackground(std::span<const uint8_t> data, TBackground background) {
    TOpenPng png(data, TWideWhen::SixteenBitWithAlpha);
    return ReadBitmap(png, background);
}

std::variant<TBitmap32, TWidePicture> DecodePngAsQtReadsIt(std::span<const uint8_t> data) {
    TOpenPng png(data, TWideWhen::SixteenBit);
    if (!png.Wide) return ReadBitmap(png, std::nullopt);
    TWidePicture picture{.Width = int(png.Header.Width),
                         .Height = int(png.Header.Height),
                         .Alpha = HasAlpha(png.Context.Png, png.Context.Info),
                         .Samples = {}};
    const size_t samples = size_t(picture.Width) * 4;
    try {
        picture.Samples.resize(samples * size_t(picture.Height));
    } catch (const std::bad_alloc&) {
        throw ELumoraError("Not enough memory to read a PNG picture");
    }
    if (!ReadRows(&png.Context, picture.Height, png.Passes,
                  [&](int y) { return picture.Samples.data() + samples * size_t(y); }))
        ThrowPngError(png.Context);
    return picture;
}

} // namespace lumora
