#include "session/BatchRunner.h"

#include "pipeline/PictureJob.h"
#include "pipeline/core/ParallelRows.h"
#include "session/UpToDateResult.h"

#include <algorithm>
#include <chrono>
#include <numeric>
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
      FUpToDate(upToDate), FOrder(FPictures.size()), FOutcomes(FPictures.size()),
      FDone(FPictures.size(), false) {
    std::iota(FOrder.begin(), FOrder.end(), size_t(0));
}

void TBatchRunner::TakeFirst(size_t index, TSharedBitmap built, const TFileStamp& stamp) {
    if (index >= FPictures.size()) return;
    FOrder.erase(std::find(FOrder.begin(), FOrder.end(), index));
    FOrder.insert(FOrder.begin(), index);
    if (built && !built->Empty()) FBuiltFirst = TBuiltPicture{index, std::move(built), stamp};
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
    if (!FDestinations[index].PassOver.empty()) {
        outcome.Skipped = true;
        outcome.Note = FDestinations[index].PassOver;
        return outcome;
    }
    if (FUpToDate == TUpToDateResults::Skip && IsUpToDateResult(FDestinations[index].Path, outcome.Source)) {
        outcome.Destination = FDestinations[index].Path;
        outcome.Skipped = true;
        return outcome;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        if (FBuiltFirst && FBuiltFirst->Index == index)
            SaveResult(*FBuiltFirst->Picture, FBuiltFirst->Stamp, outcome);
        else
            ReadBuildAndSave(listener, outcome);
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
    }
    outcome.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    return outcome;
}

void TBatchRunner::ReadBuildAndSave(const TBatchListener& listener, TPictureOutcome& outcome) {
    const size_t index = outcome.Index;
    if (listener.Starting) {
        const std::lock_guard lock(FMutex);
        listener.Starting(index, FPictures.size(), outcome.Source);
    }
    const auto progressOf = [index](const std::function<void(size_t, int)>& tell) -> TProgressHandler {
        if (!tell) return {};
        return [index, &tell](int percent) { tell(index, percent); };
    };
    TFileStamp source;
    // Counted while the picture is read, when the colours are to be stretched.
    std::optional<TLevelCounts> levels;
    TBitmap32 picture = LoadSourcePicture(outcome.Source, progressOf(listener.ReadProgress), &source,
                                          FOptions.Current().EnhanceColors ? &levels : nullptr);
    TSharedBitmap shown; // the picture as read, kept by the listener as long as it likes
    if (listener.Read) {
        shown = std::make_shared<const TBitmap32>(std::move(picture));
        listener.Read(index, shown, source);
    }
    if (FCancelled) {
        outcome.Stopped = true;
        return;
    }
    const TProgressHandler buildProgress = progressOf(listener.BuildProgress);
    const TLevelCounts* knownLevels = levels ? &*levels : nullptr;
    TBitmap32 built = shown ? BuildDstPicture(*shown, FOptions, buildProgress, knownLevels)
                            : BuildDstPicture(std::move(picture), FOptions, buildProgress, knownLevels);
    shown.reset();
    if (!listener.Built) {
        SaveResult(std::move(built), source, outcome);
        return;
    }
    const auto shownBuilt = std::make_shared<const TBitmap32>(std::move(built));
    listener.Built(index, shownBuilt);
    SaveResult(*shownBuilt, source, outcome);
}

template <typename Picture>
void TBatchRunner::SaveResult(Picture&& picture, const TFileStamp& source, TPictureOutcome& outcome) const {
    const TTargetSize size = ResultSize(picture, FOptions.Current());
    TSavedPicture saved = SavePicture(outcome.Source, std::forward<Picture>(picture), FOptions,
                                      FDestinations[outcome.Index].Path, &source);
    outcome.Destination = std::move(saved.Destination);
    outcome.Trashed = std::move(saved.Trashed);
    outcome.MetadataLeftOut = std::move(saved.MetadataLeftOut);
    outcome.Width = size.Width;
    outcome.Height = size.Height;
}

void TBatchRunner::TellFinishedInOrder(const TBatchListener& listener) {
    for (; FTold < FOrder.size() && FDone[FOrder[FTold]]; ++FTold)
        if (listener.Finished) listener.Finished(FOutcomes[FOrder[FTold]]);
}

} // namespace lumora
