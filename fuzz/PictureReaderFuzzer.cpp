// The general loader's entry point: the first byte chooses the extension, the rest is the file.
#include "fuzz/FuzzEnvironment.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"

#include <array>

namespace {

constexpr std::array kExtensions{"bmp", "ico", "wmf", "emf", "jpg", "png", "TIF", "tga", "rgb", "cel", "gif", "webp"};

lumora::TBitmap32 DecodeWithChosenExtension(std::span<const uint8_t> data) {
    if (data.empty()) return {};
    return lumora::DecodePicture(data.subspan(1), kExtensions[data[0] % kExtensions.size()], {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::PrepareFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lumora::fuzz::FuzzDecoder(data, size, DecodeWithChosenExtension);
}
