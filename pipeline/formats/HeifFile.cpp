#include "pipeline/formats/HeifFile.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <algorithm>
#include <climits>

namespace lumora {

namespace {

// libheif wants to be initialised once before use, from one thread; pictures are read on many.
struct TLibheifSession {
    TLibheifSession() { heif_init(nullptr); }
    ~TLibheifSession() { heif_deinit(); }
    TLibheifSession(const TLibheifSession&) = delete;
    TLibheifSession& operator=(const TLibheifSession&) = delete;
};

void StartLibheif() {
    static const TLibheifSession session;
}

// libheif refuses images wider or taller than its own bound (32768 by default) while it parses the file. Ours
// is the one that counts, so its bound becomes the longest side our limit allows; the area is checked by
// the decoder before any pixel is decoded.
int LongestSideAllowed() {
    return int(std::min<uint64_t>(MaxPicturePixels(), INT_MAX));
}

} // namespace

void THeifFile::ThrowIfFailed(const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    throw ELumoraError(std::string("Cannot decode the HEIF/AVIF picture: ") + error.message);
}

THeifFile::THeifFile(std::span<const uint8_t> data) {
    StartLibheif();
    FContext.reset(heif_context_alloc());
    if (!FContext) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    heif_context_set_maximum_image_size_limit(FContext.get(), LongestSideAllowed());
    ThrowIfFailed(
        heif_context_read_from_memory_without_copy(FContext.get(), data.data(), data.size(), nullptr));
    heif_image_handle* primary = nullptr;
    ThrowIfFailed(heif_context_get_primary_image_handle(FContext.get(), &primary));
    FPrimary.reset(primary);
}

} // namespace lumora
