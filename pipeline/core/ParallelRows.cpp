#include "pipeline/core/ParallelRows.h"

#include "pipeline/core/ProcessorCount.h"
#include "pipeline/core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace lumora {

namespace {

// Below this many pixels a picture is done on one thread: a pass over it takes about as long as starting one.
constexpr int64_t kPixelsWorthThreads = 512 * 512;
// Bands per thread: enough that a thread slowed by other work does not hold the rest up, and that progress
// moves in small steps.
constexpr int kBandsPerThread = 8;

thread_local int ScopedThreadCount = 0; // 0: no TScopedRowThreads alive on this thread

// The shared state of one ForEachRowBand call.
class TBandRun {
  public:
    TBandRun(int rowCount, int threadCount, const std::function<void(TRowBand)>& work)
        : FRowCount(rowCount), FBandRows(std::max(1, rowCount / (threadCount * kBandsPerThread))),
          FBandCount((rowCount + FBandRows - 1) / FBandRows), FDone(size_t(FBandCount)), FWork(work) {}

    // Takes bands until none is left; onBandDone runs after each band this thread finishes.
    void TakeBands(int thread, const std::function<void()>& onBandDone) {
        try {
            for (int band = FNext++; band < FBandCount; band = FNext++) {
                const int first = band * FBandRows;
                FWork({first, std::min(first + FBandRows, FRowCount), thread});
                FDone[size_t(band)].store(true, std::memory_order_release);
                if (onBandDone) onBandDone();
            }
        } catch (...) {
            FNext = FBandCount;
            const std::lock_guard lock(FErrorMutex);
            if (!FError) FError = std::current_exception();
        }
    }

    // The number of leading rows whose bands are all finished.
    int LeadingDoneRows() {
        while (FLeadingBands < FBandCount && FDone[size_t(FLeadingBands)].load(std::memory_order_acquire))
            ++FLeadingBands;
        return std::min(FLeadingBands * FBandRows, FRowCount);
    }

    void RethrowError() const {
        if (FError) std::rethrow_exception(FError);
    }

  private:
    const int FRowCount;
    const int FBandRows;
    const int FBandCount;
    std::atomic<int> FNext = 0;
    std::vector<std::atomic<bool>> FDone;
    int FLeadingBands = 0; // only the calling thread counts these
    const std::function<void(TRowBand)>& FWork;
    std::mutex FErrorMutex;
    std::exception_ptr FError;
};

} // namespace

int RowThreadCount(int rowCount, int64_t pixelCount) {
    int count = ScopedThreadCount;
    if (count == 0) count = pixelCount < kPixelsWorthThreads ? 1 : ProcessorCount();
    return std::clamp(count, 1, std::max(1, rowCount));
}

TScopedRowThreads::TScopedRowThreads(int threadCount) : FOuterCount(ScopedThreadCount) {
    ScopedThreadCount = std::max(1, threadCount);
}

TScopedRowThreads::~TScopedRowThreads() {
    ScopedThreadCount = FOuterCount;
}

void ForEachRowBand(int rowCount, int threadCount, const std::function<void(TRowBand)>& work,
                    const std::function<void(int doneRows)>& onRowsDone) {
    if (rowCount <= 0) return;
    const int threads = std::clamp(threadCount, 1, rowCount);
    TBandRun run(rowCount, threads, work);
    int reportedRows = 0;
    const auto report = [&] {
        const int doneRows = run.LeadingDoneRows();
        if (doneRows == reportedRows) return;
        reportedRows = doneRows;
        onRowsDone(doneRows);
    };
    {
        const TWorkerPool::TOffer help(TWorkerPool::Shared(), threads - 1,
                                       [&run](int helper) { run.TakeBands(helper, {}); });
        run.TakeBands(0, onRowsDone ? std::function<void()>(report) : std::function<void()>());
    } // the helpers that came have left here
    run.RethrowError();
    if (onRowsDone) report();
}

} // namespace lumora
