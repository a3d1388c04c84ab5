/*
 * Measures how long the JPEG encoder and decoder take on one synthetic 6000 x 4000 picture, each
 * in its own benchmark. The picture is computed from its coordinates, so repeated runs work on the
 * same pixels, and it is built before the timed loop starts.
 */
#include "pipeline/formats/jpeg/JpegDecoder.h"
#include "pipeline/output/JpegEncoder.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

// A picture with photo-like detail: smooth gradients with a fine pattern on top.
TBitmap32 DetailedPicture(int width, int height) {
    TBitmap32 picture;
    picture.SetSize(width, height);
    // The casts wrap each channel modulo 256: at x = 40, y = 0 the first is 280, stored as 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(
                x, y, Color32(uint8_t(x * 7 + y), uint8_t((x ^ y) & 0xFF), uint8_t(y * 3 + (x % 13) * 5)));
    return picture;
}

void EncodeJpegAtQuality95(benchmark::State& state) {
    const TBitmap32 picture = DetailedPicture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeJpeg(picture));
    // Items are pixels, so the rate shown is pixels per second.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void DecodeJpegFullSize(benchmark::State& state) {
    const std::vector<uint8_t> stream = EncodeJpeg(DetailedPicture(int(state.range(0)), int(state.range(1))));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpeg(stream, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

} // namespace

BENCHMARK(EncodeJpegAtQuality95)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeJpegFullSize)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
