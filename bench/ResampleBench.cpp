/*
 * Times shrinking a large picture to fit within 800 x 800, once with a cubic and once with a
 * Lanczos kernel. The source, its resampler and the output are set up before the loop, so their
 * cost stays out of the result.
 */
#include "bench/BenchPictures.h"
#include "pipeline/adjust/CubicKernel.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampler.h"
#include "pipeline/adjust/Resampling.h"
#include "pipeline/adjust/TargetSize.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

template <class TKernel> void BM_Resize24MPTo800(benchmark::State& state, TKernel kernel) {
    TBitmap32 source = bench::Photo24MP();
    // The resampler gets its own heap copy of the kernel.
    source.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TKernel>(kernel)));
    const TTargetSize size = FitWithin(source.Width(), source.Height(), {800, 800}, true);
    TBitmap32 output;
    output.SetSize(size.Width, size.Height);
    for (auto _ : state) {
        DrawTo(source, output);
        benchmark::DoNotOptimize(output.Bits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Resize24MPTo800, cubic, TCubicKernel(-0.5f))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Resize24MPTo800, lanczos, TLanczosKernel(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
