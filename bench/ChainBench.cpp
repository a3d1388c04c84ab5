#include "bench/BenchPictures.h"
#include "pipeline/adjust/HistogramLibrary.h"
#include "pipeline/adjust/LanczosKernel.h"
#include "pipeline/adjust/Resampling.h"
#include "pipeline/adjust/Sharpen.h"
#include "pipeline/adjust/TargetSize.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/ProcessorCount.h"
#include "pipeline/formats/jpeg/JpegDecoder.h"
#include "pipeline/output/JpegEncoder.h"

#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

// The whole chain of one 24-megapixel JPEG in memory, as a save with every adjustment but the watermark
// runs it: decode, stretch, Lanczos fit within 800 x 800, sharpen, encode. The argument is the number of
// threads inside the picture, so one run shows what the split gains.
void BM_WholeChain24MP(benchmark::State& state) {
    const std::vector<uint8_t> stream = EncodeJpeg(bench::Photo24MP());
    const TScopedRowThreads threads(int(state.range(0)));
    for (auto _ : state) {
        TBitmap32 picture = DecodeJpeg(stream, {});
        THistogram red, green, blue;
        StretchColors(picture, red, green, blue, {});
        const TTargetSize size = FitWithin(picture.Width(), picture.Height(), {800, 800}, true);
        TBitmap32 output;
        output.SetSize(size.Width, size.Height);
        ResampleWithKernel(TLanczosKernel(3), picture, output);
        ApplyConvolution3x3(SharpenKernel, 8, output, 0);
        benchmark::DoNotOptimize(EncodeJpeg(output));
    }
}

} // namespace

BENCHMARK(BM_WholeChain24MP)
    ->Arg(1)
    ->Arg(ProcessorCount())
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
