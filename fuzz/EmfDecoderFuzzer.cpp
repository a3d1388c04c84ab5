/*
 * Runs DecodeEmf on each input as it stands, after one-time setup, with FuzzDecoder judging the
 * outcome.
 */
#include "fuzz/FuzzEnvironment.h"
#include "pipeline/drawing/metafile/EmfDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumora::fuzz::PrepareFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lumora::fuzz::FuzzDecoder(data, size, lumora::DecodeEmf);
}
