#pragma once

#include "pipeline/formats/heif/HeifLibrary.h"

#include <memory>

namespace lumora {

// Owners of libheif's three handles, each released by its own function. A handle keeps its context alive
// inside libheif, so they may be released in any order.

struct THeifContextRelease {
    void operator()(heif_context* context) const { Heif().heif_context_free(context); }
};
struct THeifImageHandleRelease {
    void operator()(const heif_image_handle* handle) const { Heif().heif_image_handle_release(handle); }
};
struct THeifImageRelease {
    void operator()(const heif_image* image) const { Heif().heif_image_release(image); }
};

using THeifContextOwner = std::unique_ptr<heif_context, THeifContextRelease>;
using THeifImageHandleOwner = std::unique_ptr<const heif_image_handle, THeifImageHandleRelease>;
using THeifImageOwner = std::unique_ptr<const heif_image, THeifImageRelease>;

} // namespace lumora
