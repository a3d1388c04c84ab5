#pragma once

#include <memory>
#include <turbojpeg.h>

namespace lumora {

// Owners of what TurboJPEG hands out: an instance from tjInitTransform (which also compresses and
// decompresses), and a buffer it allocated for a compressed picture.
struct TTurboJpegDestroyer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTurboJpegHandle = std::unique_ptr<void, TTurboJpegDestroyer>;

struct TTurboJpegFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TTurboJpegBuffer = std::unique_ptr<unsigned char, TTurboJpegFreer>;

} // namespace lumora
