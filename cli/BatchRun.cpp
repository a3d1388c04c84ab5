/*
 * Runs a batch over a shared list: destinations are planned once up front, then the calling thread
 * and its helpers take picture indexes from an atomic counter until it passes the end. Loading,
 * building and saving happen outside the lock, while results and the reporter are touched only
 * under one mutex. A finished result waits in its slot until those before it are done, so results
 * are reported in list order. A std::exception from one picture becomes its result and does not
 * stop the others.
 */
#include "cli/BatchRun.h"

#include "pipeline/PictureJob.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/output/DestinationRule.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace lumora {

namespace {

struct TPictureResult {
    bool Done = false;
    std::string Destination; // empty when the picture failed
    std::string Error;
};

class TBatchRunner {
  public:
    TBatchRunner(const std::vector<std::string>& pictures, const IJobOptionsSource& options,
                 TBatchReporter& reporter)
        : FPictures(pictures), FOptions(options), FReporter(reporter),
          FDestinations(PlanDestinations(pictures, options.Current())), FResults(pictures.size()) {}

    // Processes pictures until none is left; rowThreads > 0 splits each picture's rows over at most that many
    // threads, 0 as its size suggests.
    void Work(int rowThreads) {
        std::optional<TScopedRowThreads> rowLimit;
        if (rowThreads > 0) rowLimit.emplace(rowThreads);
        for (size_t index = FNext++; index < FPictures.size(); index = FNext++) {
            {
                // Held only for the call to the reporter: keeping it during Process would make the
                // pictures run one after another.
                const std::lock_guard lock(FMutex);
                FReporter.Starting(index, FPictures.size(), FPictures[index]);
            }
            TPictureResult result = Process(index);
            const std::lock_guard lock(FMutex);
            FResults[index] = std::move(result);
            ReportFinishedInOrder();
        }
    }

  private:
    TPictureResult Process(size_t index) const {
        const std::string& path = FPictures[index];
        const TDestination& destination = FDestinations[index];
        // A refused picture fails with the plan's reason before anything is loaded.
        if (!destination.Refusal.empty()) return {true, {}, destination.Refusal};
        try {
            TFileStamp source;
            TBitmap32 dst = BuildDstPicture(LoadSourcePicture(path, {}, &source), FOptions, {});
            return {true, SavePicture(path, std::move(dst), FOptions, destination.Path, &source), {}};
        } catch (const std::exception& error) {
            return {true, {}, error.what()};
        }
    }

    // Call with FMutex held. If picture 2 finishes first, nothing is told; once 0 and 1 are done
    // as well, the loop goes on through 2 and stops at the first unfinished one.
    void ReportFinishedInOrder() {
        for (; FReported < FResults.size() && FResults[FReported].Done; ++FReported) {
            const TPictureResult& result = FResults[FReported];
            if (result.Error.empty())
                FReporter.Written(FPictures[FReported], result.Destination);
            else
                FReporter.Failed(FPictures[FReported], result.Error);
        }
    }

    const std::vector<std::string>& FPictures;
    const IJobOptionsSource& FOptions;
    TBatchReporter& FReporter;
    const std::vector<TDestination> FDestinations;
    std::atomic<size_t> FNext{0};
    std::mutex FMutex;
    std::vector<TPictureResult> FResults;
    size_t FReported = 0;
};

} // namespace

void RunBatch(const std::vector<std::string>& pictures, const IJobOptionsSource& options, unsigned jobs,
              TBatchReporter& reporter) {
    TBatchRunner runner(pictures, options, reporter);
    // The calling thread works too, hence the minus one: 8 jobs for 3 pictures clamp to 3, so 2
    // helpers; 0 jobs or an empty list give none.
    const size_t helpers =
        std::clamp<size_t>(std::min<size_t>(jobs, kMaxJobs), 1, std::max<size_t>(pictures.size(), 1)) - 1;
    // Pictures side by side share the cores: each splits its rows over its share only, so that jobs times row
    // threads stay within the cores.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // With 2 helpers on 16 cores, each of the 3 workers gets 16 / 3 = 5 row threads. The lower
    // bound of 1 matters when workers outnumber cores, since 0 would mean no limit.
    const int rowThreads = helpers == 0 ? 0 : std::max(1, cores / int(helpers + 1));
    // Declared after runner, so the threads are joined before the runner they use is destroyed.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([&runner, rowThreads] { runner.Work(rowThreads); });
        } catch (const std::system_error&) {
            break; // the system allows no more threads: the ones there are do the work
        }
    }
    runner.Work(rowThreads);
}

} // namespace lumora
