// The libtiff route: the input is a whole TIFF file, read from memory as ReadPicture reads a ".tif".
#include "fuzz/FuzzEnvironment.h"
#include "pipeline/formats/tiff/TiffLoader.h"

namespace {

lumora::TBitmap32 DecodeTiff(std::span<const uint8_t> data) {
    lumora::TBitmap32 picture;
    lumora::AssignBottomUp(picture, lumora::LoadTiffBitmap(data, "fuzz.tif"));
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::PrepareFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lumora::fuzz::FuzzDecoder(data, size, DecodeTiff);
}
