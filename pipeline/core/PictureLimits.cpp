/*
 * Keeps one process-wide pixel limit and checks sizes against it; each check reads it once, so the
 * message names the limit that was compared.
 */
#include "pipeline/core/PictureLimits.h"

#include "pipeline/core/LumoraError.h"

#include <atomic>
#include <string>

namespace lumora {

namespace {
std::atomic<uint64_t> gMaxPicturePixels{kDefaultMaxPicturePixels};
}

uint64_t MaxPicturePixels() {
    return gMaxPicturePixels.load(std::memory_order_relaxed);
}

void SetMaxPicturePixels(uint64_t pixels) {
    gMaxPicturePixels.store(pixels, std::memory_order_relaxed);
}

void CheckPictureSize(int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Must come before the casts below, which would turn -1 into a huge unsigned number; zero
    // passes, as does a product equal to the limit.
    if (width < 0 || height < 0) throw ELumoraError("Invalid picture size " + size);
    const uint64_t limit = MaxPicturePixels();
    if (uint64_t(width) * uint64_t(height) > limit)
        throw ELumoraError("The picture's " + size +
                           " pixels exceed the picture size limit (MaxPicturePixels) of " +
                           std::to_string(limit) + " pixels");
}

} // namespace lumora
