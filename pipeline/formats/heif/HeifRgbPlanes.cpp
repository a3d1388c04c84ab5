/*
 * Has libheif decode a picture to separate colour planes and writes them, placed and cut to 8
 * bits, into a 32-bit bitmap. DecodeRgbPlanes returns the image's owner, RgbPlanesOf checks the
 * image and collects raw pointers into it, and CopyRgbPlanes picks the sample type for the copying
 * loop. The owner must therefore live until the copying is done. Colours replace the whole pixel,
 * so an alpha pass over the same pixels has to come after them.
 */
#include "pipeline/formats/heif/HeifRgbPlanes.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/heif/HeifFile.h"

#include <algorithm>

namespace lumora {

namespace {

template <typename TSample>
void CopySamples(const THeifRgbPlanes& planes, int64_t left, int64_t top, const THeifPlacement& placement,
                 TBitmap32& picture, THeifPlanesUse use) {
    const int shift = planes.Bits - 8;
    // The loops run in canvas coordinates over the overlap with the kept rectangle: planes 512
    // wide at left = 512 with KeptRight at 900 use plane columns 0 to 387. Without overlap nothing
    // is written.
    const int64_t firstX = std::max(left, placement.KeptLeft()),
                  endX = std::min(left + planes.Width, placement.KeptRight());
    const int64_t firstY = std::max(top, placement.KeptTop()),
                  endY = std::min(top + planes.Height, placement.KeptBottom());
    // Can be negative or a whole row: after one quarter turn counterclockwise it is minus the
    // picture's width, so a canvas row fills a column upwards.
    const int64_t step = placement.StepRight();
    for (int64_t y = firstY; y < endY; ++y) {
        const TSample* rows[3];
        // Strides count bytes, so the row is found before the cast to the sample type.
        for (int i = 0; i < 3; ++i)
            rows[i] = reinterpret_cast<const TSample*>(planes.Planes[i] +
                                                       size_t(planes.Strides[i]) * size_t(y - top));
        TColor32* out = picture.Bits() + placement.Offset(firstX, y);
        for (int64_t x = firstX - left; x < endX - left; ++x, out += step) {
            if (use == THeifPlanesUse::Alpha)
                *out = (*out & 0x00FFFFFF) | TColor32(uint8_t(rows[0][x] >> shift)) << 24;
            else
                *out = Color32(uint8_t(rows[0][x] >> shift), uint8_t(rows[1][x] >> shift),
                               uint8_t(rows[2][x] >> shift));
        }
    }
}

} // namespace

THeifImageOwner DecodeRgbPlanes(const heif_image_handle* handle) {
    heif_image* image = nullptr;
    const heif_error error =
        Heif().heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_444, nullptr);
    // Takes ownership before the check, so that no image is left behind when the error is thrown.
    THeifImageOwner owner(image);
    THeifFile::ThrowIfFailed(error);
    return owner;
}

THeifRgbPlanes RgbPlanesOf(const heif_image* image) {
    THeifRgbPlanes planes{};
    planes.Width = Heif().heif_image_get_width(image, heif_channel_R);
    planes.Height = Heif().heif_image_get_height(image, heif_channel_R);
    planes.Bits = Heif().heif_image_get_bits_per_pixel_range(image, heif_channel_R);
    constexpr int kMostBits = 16;
    // At least 8 bits keeps the copying shift from going negative; 16 is the most a uint16_t
    // sample holds.
    bool readable = planes.Width > 0 && planes.Height > 0 && planes.Bits >= 8 && planes.Bits <= kMostBits;
    const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    for (int i = 0; i < 3 && readable; ++i) {
        planes.Planes[i] = Heif().heif_image_get_plane_readonly(image, channels[i], &planes.Strides[i]);
        // The copy uses one size and one shift for all three planes, so a smaller plane would be
        // read past its end.
        readable = planes.Planes[i] &&
                   Heif().heif_image_get_bits_per_pixel_range(image, channels[i]) == planes.Bits &&
                   Heif().heif_image_get_width(image, channels[i]) == planes.Width &&
                   Heif().heif_image_get_height(image, channels[i]) == planes.Height;
    }
    if (!readable)
        throw ELumoraError("Cannot decode the HEIF/AVIF picture: its pixels cannot be read as 8-bit colours");
    return planes;
}

void CopyRgbPlanes(const THeifRgbPlanes& planes, int64_t left, int64_t top, const THeifPlacement& placement,
                   TBitmap32& picture, THeifPlanesUse use) {
    if (planes.Bits == 8)
        CopySamples<uint8_t>(planes, left, top, placement, picture, use);
    else
        CopySamples<uint16_t>(planes, left, top, placement, picture, use);
}

} // namespace lumora
