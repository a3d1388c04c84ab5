#include "pipeline/formats/HeifFile.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <algorithm>

namespace lumora {

namespace {

// libheif checks the sides of every image item it parses (the picture, its tiles, overlays and alpha plane)
// against one bound, 32768 unless told otherwise; it cannot bound their area.
constexpr int kLibheifSideBound = 32768;
// Tiles and coded frames may be larger than a small picture; they never need more than this.
constexpr int kTileSideBound = 4096;

} // namespace

void THeifFile::ThrowIfFailed(const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    throw ELumoraError(std::string("Cannot decode the HEIF/AVIF picture: ") + error.message);
}

THeifFile::THeifFile(std::span<const uint8_t> data) {
    const int bound = int(std::min<uint64_t>(kLibheifSideBound, MaxPicturePixels()));
    Parse(data, bound);
    // No item of a real file is longer than its picture, tiles aside. Parsed again with that bound, a hostile
    // item (an overlay canvas of 49158 x 21888 behind a 5 x 3 picture) is refused before libheif allocates
    // it.
    const int longest = std::max({Width(), Height(), kTileSideBound});
    if (longest < bound) Parse(data, longest);
}

void THeifFile::Parse(std::span<const uint8_t> data, int sideBound) {
    FPrimary.reset();
    FContext.reset(Heif().heif_context_alloc());
    if (!FContext) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    Heif().heif_context_set_maximum_image_size_limit(FContext.get(), sideBound);
    ThrowIfFailed(
        Heif().heif_context_read_from_memory_without_copy(FContext.get(), data.data(), data.size(), nullptr));
    heif_image_handle* primary = nullptr;
    ThrowIfFailed(Heif().heif_context_get_primary_image_handle(FContext.get(), &primary));
    FPrimary.reset(primary);
}

} // namespace lumora
