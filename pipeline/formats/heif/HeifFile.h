#pragma once

#include "pipeline/formats/heif/HeifHandles.h"
#include "pipeline/formats/heif/HeifItems.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// A HEIF or AVIF file parsed by libheif from bytes in memory, and the handle of its primary picture. Nothing
// is decoded yet; the size of the picture as seen (after libheif's crop, rotation and mirror) is known.
class THeifFile {
  public:
    // The bytes must outlive this object: libheif reads them in place. Fails with "Cannot decode the
    // HEIF/AVIF picture: <reason>" when the container cannot be read, has no primary picture or is built to
    // cost far more than its picture, and with the size limit's message when an item is over the limit.
    explicit THeifFile(std::span<const uint8_t> data);

    const heif_image_handle* PrimaryPicture() const { return FPrimary.get(); }
    // The file's items as its boxes declare them, read before libheif was given the file.
    const THeifItems& Items() const { return FItems; }
    int Width() const { return Heif().heif_image_handle_get_width(FPrimary.get()); }
    int Height() const { return Heif().heif_image_handle_get_height(FPrimary.get()); }

    // Throws the error above when libheif reports one.
    static void ThrowIfFailed(const heif_error& error);

  private:
    THeifItems FItems;
    THeifContextOwner FContext;
    THeifImageHandleOwner FPrimary;
};

} // namespace lumora
