#include "bench/BenchPictures.h"
#include "pipeline/adjust/HistogramLibrary.h"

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

// A picture of the preview's size, just large enough to be split over threads: what handing the rows out
// costs shows here, next to the work.
void BM_StretchColors800x600(benchmark::State& state) {
    TBitmap32 picture = bench::Photo(800, 600);
    THistogram red, green, blue;
    for (auto _ : state) {
        StretchColors(picture, red, green, blue, {});
        benchmark::DoNotOptimize(picture.Bits());
    }
}

} // namespace

BENCHMARK(BM_StretchColors24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchColors800x600)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
