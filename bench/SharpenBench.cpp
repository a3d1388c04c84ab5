/*
 * Times a 3x3 sharpening convolution on a large picture. The picture is made once, and each
 * iteration is handed that same object.
 */
#include "bench/BenchPictures.h"
#include "pipeline/adjust/Sharpen.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

void BM_Sharpen24MP(benchmark::State& state) {
    TBitmap32 picture = bench::Photo24MP();
    for (auto _ : state) {
        ApplyConvolution3x3(SharpenKernel, 8, picture, 0);
        benchmark::DoNotOptimize(picture.Bits());
    }
}

} // namespace

BENCHMARK(BM_Sharpen24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
