#include "pipeline/formats/heif/HeifDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/heif/Av1ItemDecoder.h"
#include "pipeline/formats/heif/DecoderWorkingMemory.h"
#include "pipeline/formats/heif/HeifFile.h"
#include "pipeline/formats/heif/HeifGridDecoder.h"
#include "pipeline/formats/heif/HeifRgbPlanes.h"
#include "pipeline/formats/heif/HevcItemDecoder.h"

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

struct TDecodingOptionsRelease {
    void operator()(heif_decoding_options* options) const { Heif().heif_decoding_options_free(options); }
};

// Red, green, blue and alpha bytes, whatever the depth and chroma the file was coded in.
THeifImageOwner DecodeToEightBitRgba(const heif_image_handle* handle) {
    const std::unique_ptr<heif_decoding_options, TDecodingOptionsRelease> options(
        Heif().heif_decoding_options_alloc());
    if (!options) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    const heif_error error = Heif().heif_decode_image(handle, &image, heif_colorspace_RGB,
                                                      heif_chroma_interleaved_RGBA, options.get());
    THeifImageOwner owner(image);
    THeifFile::ThrowIfFailed(error);
    return owner;
}

TBitmap32 CopyRgbaPlane(const heif_image* image) {
    const int width = Heif().heif_image_get_width(image, heif_channel_interleaved);
    const int height = Heif().heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = Heif().heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4 ||
        Heif().heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8)
        throw ELumoraError("Cannot decode the HEIF/AVIF picture: its pixels cannot be read as 8-bit colours");
    CheckPictureSize(width, height);
    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* rgba = plane + size_t(stride) * size_t(y);
        TColor32* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, rgba += 4)
            row[x] = Color32(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    return bitmap;
}

// The picture's colours and alpha drawn over the background.
TBitmap32 DrawnOverBackground(TBitmap32 bitmap, const heif_image_handle* handle, TBackground background) {
    // Premultiplied colours are already the picture drawn over black.
    if (Heif().heif_image_handle_is_premultiplied_alpha(handle))
        DrawPremultipliedOverBackground(bitmap, background);
    else
        DrawOverBackground(bitmap, background);
    return bitmap;
}

// A picture with alpha: interleaved by libheif, alpha drawn over the background.
TBitmap32 DecodeWithAlpha(const heif_image_handle* handle, TBackground background) {
    const THeifImageOwner image = DecodeToEightBitRgba(handle);
    ReturnDecoderWorkingMemory();
    return DrawnOverBackground(CopyRgbaPlane(image.get()), handle, background);
}

// An opaque picture from its colour planes, which take less memory than libheif's interleaved picture
// and give the same colours.
TBitmap32 DecodeOpaque(const heif_image_handle* handle) {
    const THeifImageOwner image = DecodeRgbPlanes(handle);
    ReturnDecoderWorkingMemory();
    const THeifRgbPlanes planes = RgbPlanesOf(image.get());
    CheckPictureSize(planes.Width, planes.Height);
    TBitmap32 bitmap;
    bitmap.SetSizeForOverwrite(planes.Width, planes.Height);
    CopyRgbPlanes(planes, 0, 0, THeifPlacement(planes.Width, planes.Height), bitmap);
    return bitmap;
}

// Primary pictures and thumbnails alike, the size checked before decoding.
TBitmap32 DecodeHandle(const heif_image_handle* handle, TBackground background = TBackground::Black) {
    CheckPictureSize(Heif().heif_image_handle_get_width(handle), Heif().heif_image_handle_get_height(handle));
    return Heif().heif_image_handle_has_alpha_channel(handle) ? DecodeWithAlpha(handle, background)
                                                              : DecodeOpaque(handle);
}

THeifImageHandleOwner LargestThumbnail(const heif_image_handle* primary) {
    std::vector<heif_item_id> ids(
        size_t(std::max(0, Heif().heif_image_handle_get_number_of_thumbnails(primary))));
    ids.resize(
        size_t(Heif().heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()))));
    THeifImageHandleOwner largest;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        THeifFile::ThrowIfFailed(Heif().heif_image_handle_get_thumbnail(primary, id, &thumbnail));
        THeifImageHandleOwner owner(thumbnail);
        if (!largest ||
            Heif().heif_image_handle_get_width(thumbnail) > Heif().heif_image_handle_get_width(largest.get()))
            largest = std::move(owner);
    }
    return largest;
}

// A coded picture decoded by its decoder directly, for less memory than libheif takes; none when libheif is
// left to decode it.
std::optional<TBitmap32> DecodeOpaqueCodedItem(const THeifItem& item) {
    if (item.Type == FourCc("av01")) return DecodeOpaqueAv1Item(item);
    if (item.Type == FourCc("hvc1")) return DecodeOpaqueHevcItem(item);
    return std::nullopt;
}

bool IsLandscape(const heif_image_handle* handle) {
    return Heif().heif_image_handle_get_width(handle) >= Heif().heif_image_handle_get_height(handle);
}

} // namespace

TBitmap32 DecodeHeif(std::span<const uint8_t> data, TBackground background) {
    const THeifFile file(data);
    const heif_image_handle* primary = file.PrimaryPicture();
    // libheif refuses grids whose tiles reach far past the picture (5712 x 4284 in 512-pixel tiles) and
    // holds a grid whole at its depth before converting it; their alpha, a grid laid out as theirs, is
    // decoded the same way.
    // An opaque coded picture is decoded without libheif, which would hold it whole three times over.
    const THeifItems& items = file.Items();
    // The alpha is found from the file's items: libheif finds none beside a turned grid.
    if (IsGridOfCodedTiles(items, items.PrimaryId)) {
        const uint32_t alpha = AlphaItemOf(items, items.PrimaryId);
        if (IsGridAlphaOfGrid(items, alpha, items.PrimaryId))
            return DrawnOverBackground(DecodeHeifGrid(items, items.PrimaryId, alpha), primary, background);
        if (!alpha && !Heif().heif_image_handle_has_alpha_channel(primary))
            return DecodeHeifGrid(items, items.PrimaryId);
    } else if (!Heif().heif_image_handle_has_alpha_channel(primary)) {
        const auto item = items.Items.find(items.PrimaryId);
        if (item != items.Items.end()) {
            CheckPictureSize(file.Width(), file.Height());
            if (std::optional<TBitmap32> picture = DecodeOpaqueCodedItem(item->second)) return std::move(*picture);
        }
    }
    return DecodeHandle(primary, background);
}

TBitmap32 DecodeHeifWithLibheif(std::span<const uint8_t> data) {
    const THeifFile file(data);
    CheckPictureSize(file.Width(), file.Height());
    return DecodeWithAlpha(file.PrimaryPicture(), TBackground::Black);
}

std::optional<TBitmap32> DecodeHeifThumbnail(std::span<const uint8_t> data) {
    const THeifFile file(data);
    const THeifImageHandleOwner thumbnail = LargestThumbnail(file.PrimaryPicture());
    if (!thumbnail || IsLandscape(thumbnail.get()) != IsLandscape(file.PrimaryPicture())) return std::nullopt;
    return DecodeHandle(thumbnail.get());
}

} // namespace lumora
