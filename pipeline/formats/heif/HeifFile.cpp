#include "pipeline/formats/heif/HeifFile.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/HeifItemLimits.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lumora {

namespace {

// libheif bounds only the sides of the items it parses, 32768 unless told otherwise; the areas, grid and
// overlay canvases and nesting are checked beforehand from the file's own boxes.
constexpr int kLibheifSideBound = 32768;
// libheif decodes the tiles of a grid on this many threads of its own. A grid nested in a grid would
// start threads on every level, so nested pictures are decoded on the calling thread alone.
constexpr int kGridDecodingThreads = 4;

} // namespace

void THeifFile::ThrowIfFailed(const heif_error& error) {
    if (error.code == heif_error_Ok) return;
    // Some of libheif's messages end with a line break.
    std::string message = error.message;
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + message);
}

THeifFile::THeifFile(std::span<const uint8_t> data) : FItems(ReadHeifItems(data)) {
    const int nesting = CheckHeifItems(FItems);
    FContext.reset(Heif().heif_context_alloc());
    if (!FContext) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
    // A picture one pixel high may be as long as the pixel limit; libheif refuses a side equal to its bound.
    Heif().heif_context_set_maximum_image_size_limit(
        FContext.get(), int(std::min<uint64_t>(kLibheifSideBound, MaxPicturePixels() + 1)));
    Heif().heif_context_set_max_decoding_threads(FContext.get(), nesting > 1 ? 0 : kGridDecodingThreads);
    ThrowIfFailed(
        Heif().heif_context_read_from_memory_without_copy(FContext.get(), data.data(), data.size(), nullptr));
    heif_image_handle* primary = nullptr;
    ThrowIfFailed(Heif().heif_context_get_primary_image_handle(FContext.get(), &primary));
    FPrimary.reset(primary);
}

} // namespace lumora
