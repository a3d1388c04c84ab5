#include "bench/BenchPictures.h"
#include "pipeline/HistogramLibrary.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

void BM_StretchColors24MP(benchmark::State& state) {
    TBitmap32 picture = bench::Photo24MP();
    THistogram red, green, blue;
    for (auto _ : state) {
        StretchColors(picture, red, green, blue, [](int percent) { benchmark::DoNotOptimize(percent); });
        benchmark::DoNotOptimize(picture.Bits());
    }
}

} // namespace

BENCHMARK(BM_StretchColors24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
