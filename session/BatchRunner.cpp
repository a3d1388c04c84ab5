#include "session/BatchRunner.h"

#include "pipeline/PictureJob.h"
#include "pipeline/core/ParallelRows.h"
#include "session/UpToDateResult.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace lumora {

TBatchRunner::TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options)
    : TBatchRunner(pictures, PlanDestinations(pictures, options.Current()), options,
                   TUpToDateResults::Rewrite) {}

TBatchRunner::TBatchRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                           const IJobOptionsSource& options, TUpToDateResults upToDate)
    : FPictures(std::move(pictures)), FOptions(options), FDestinations(std::move(destinations)),
      FUpToDate(upToDate), FOutcomes(FPictures.size()), FDone(FPictures.size(), false) {}

void TBatchRunner::Run(unsigned jobs, const TBatchListener& listener) {
    const size_t helpers =
        std::clamp<size_t>(std::min<size_t>(jobs, kMaxJobs), 1, std::max<size_t>(FPictures.size(), 1)) - 1;
    // Pictures side by side share the cores: each splits its rows over its share only, so that jobs times row
    // threads stay within the cores.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int rowThreads = helpers == 0 ? 0 : std::max(1, cores / int(helpers + 1));
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([this, rowThreads, &listener] { Work(rowThreads, listener); });
        } catch (const std::system_error&) {
            break; // the system allows no more threads: the ones there are do the work
        }
    }
    Work(rowThreads, listener);
}

// Processes pictures until none is left; rowThreads > 0 splits each picture's rows over at most that many
// threads, 0 as its size suggests.
void TBatchRunner::Work(int rowThreads, const TBatchListener& listener) {
    std::optional<TScopedRowThreads> rowLimit;
    if (rowThreads > 0) rowLimit.emplace(rowThreads);
    while (!FCancelled) {
        const size_t index = FNext++;
        if (index >= FPictures.size()) return;
        if (listener.Starting) {
            const std::lock_guard lock(FMutex);
            listener.Starting(index, FPictures.size(), FPictures[index]);
        }
        TPictureOutcome outcome = Process(index);
        const std::lock_guard lock(FMutex);
        FOutcomes[index] = std::move(outcome);
        FDone[index] = true;
        TellFinishedInOrder(listener);
    }
}

TPictureOutcome TBatchRunner::Process(size_t index) const {
    TPictureOutcome outcome{index, FPictures[index], {}, FDestinations[index].Refusal};
    if (!outcome.Failure.empty()) return outcome;
    if (FUpToDate == TUpToDateResults::Skip && IsUpToDateResult(FDestinations[index].Path, outcome.Source)) {
        outcome.Destination = FDestinations[index].Path;
        outcome.Skipped = true;
        return outcome;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        TFileStamp source;
        TBitmap32 dst = BuildDstPicture(LoadSourcePicture(outcome.Source, {}, &source), FOptions, {});
        const TTargetSize size = ResultSize(dst, FOptions.Current());
        outcome.Destination =
            SavePicture(outcome.Source, std::move(dst), FOptions, FDestinations[index].Path, &source);
        outcome.Width = size.Width;
        outcome.Height = size.Height;
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
    }
    outcome.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    return outcome;
}

void TBatchRunner::TellFinishedInOrder(const TBatchListener& listener) {
    for (; FTold < FPictures.size() && FDone[FTold]; ++FTold)
        if (listener.Finished) listener.Finished(FOutcomes[FTold]);
}

} // namespace lumora
