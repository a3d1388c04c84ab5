#include "session/BatchRunner.h"

#include "pipeline/PictureJob.h"
#include "pipeline/core/ParallelRows.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace lumora {

TBatchRunner::TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options)
    : FPictures(std::move(pictures)), FOptions(options),
      FDestinations(PlanDestinations(FPictures, options.Current())),
      FOrder(FPictures.size()), FOutcomes(FPictures.size()), FDone(FPictures.size(), false) {
    std::iota(FOrder.begin(), FOrder.end(), size_t(0));
}

void TBatchRunner::TakeFirst(size_t index, TBitmap32 built, const TFileStamp& stamp) {
    if (index >= FPictures.size()) return;
    FOrder.erase(std::find(FOrder.begin(), FOrder.end(), index));
    FOrder.insert(FOrder.begin(), index);
    if (!built.Empty()) FBuiltFirst = TBuiltPicture{index, std::move(built), stamp};
}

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
    for (;;) {
        const size_t position = FNext++;
        if (position >= FOrder.size()) return;
        // A picture built before the batch began is at its save already: a cancel does not drop it.
        if (FCancelled && !(FBuiltFirst && FBuiltFirst->Index == FOrder[position])) return;
        TPictureOutcome outcome = Process(FOrder[position], listener);
        const std::lock_guard lock(FMutex);
        FOutcomes[outcome.Index] = std::move(outcome);
        FDone[FOrder[position]] = true;
        TellFinishedInOrder(listener);
    }
}

TPictureOutcome TBatchRunner::Process(size_t index, const TBatchListener& listener) {
    TPictureOutcome outcome{index, FPictures[index], {}, FDestinations[index].Refusal};
    if (!outcome.Failure.empty()) return outcome;
    try {
        if (FBuiltFirst && FBuiltFirst->Index == index) {
            outcome.Destination = SavePicture(outcome.Source, std::move(FBuiltFirst->Picture), FOptions,
                                              FDestinations[index].Path, &FBuiltFirst->Stamp);
            return outcome;
        }
        if (listener.Starting) {
            const std::lock_guard lock(FMutex);
            listener.Starting(index, FPictures.size(), outcome.Source);
        }
        const auto progressOf = [index](const std::function<void(size_t, int)>& tell) -> TProgressHandler {
            if (!tell) return {};
            return [index, &tell](int percent) { tell(index, percent); };
        };
        TFileStamp source;
        TBitmap32 picture = LoadSourcePicture(outcome.Source, progressOf(listener.ReadProgress), &source);
        if (listener.Read) listener.Read(index, picture, source);
        if (FCancelled) {
            outcome.Stopped = true;
            return outcome;
        }
        picture = BuildDstPicture(std::move(picture), FOptions, progressOf(listener.BuildProgress));
        if (listener.Built) listener.Built(index, picture);
        outcome.Destination =
            SavePicture(outcome.Source, std::move(picture), FOptions, FDestinations[index].Path, &source);
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
    }
    return outcome;
}

void TBatchRunner::TellFinishedInOrder(const TBatchListener& listener) {
    for (; FTold < FOrder.size() && FDone[FOrder[FTold]]; ++FTold)
        if (listener.Finished) listener.Finished(FOutcomes[FOrder[FTold]]);
}

} // namespace lumora
