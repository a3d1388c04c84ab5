/*
 * Gives decoder fuzz targets their one-time setup and a shared check that a decoded picture keeps
 * to the pixel limit set there.
 */
#include "fuzz/FuzzEnvironment.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace lumora::fuzz {

void PrepareFuzzEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps referring to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "lumora-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    SetMaxPicturePixels(kFuzzMaxPicturePixels);
}

int FuzzDecoder(const uint8_t* data, size_t size, TBitmap32 (*decode)(std::span<const uint8_t>)) {
    try {
        const TBitmap32 picture = decode(std::span<const uint8_t>(data, size));
        // Widened to 64 bits before multiplying, so the product of two int sizes cannot wrap below
        // the limit.
        if (uint64_t(picture.Width()) * uint64_t(picture.Height()) > MaxPicturePixels()) {
            std::fprintf(stderr, "A %d x %d picture passed the size limit\n", picture.Width(),
                         picture.Height());
            std::abort();
        }
    } catch (const ELumoraError&) {
    }
    return 0;
}

} // namespace lumora::fuzz
