#include "session/PictureRunner.h"

#include "pipeline/PictureJob.h"
#include "pipeline/adjust/Resampling.h"
#include "pipeline/core/PixelMemory.h"
#include "pipeline/core/WorkerPool.h"
#include "session/UpToDateResult.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <utility>

namespace lumora {

namespace {

// A glance builds nothing, so it reads no options.
const TFixedJobOptions kUnreadOptions{TJobOptions{}};

// A file that cannot be looked at counts as empty: its reading fails soon.
uintmax_t FileSize(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

TPictureRunner::TPictureRunner(std::vector<std::string> pictures)
    : TPictureRunner(TWork::Glance, std::move(pictures), {}, kUnreadOptions, TUpToDateResults::Rewrite) {}

TPictureRunner::TPictureRunner(std::vector<std::string> pictures, const IJobOptionsSource& options)
    : TPictureRunner(TWork::Show, std::move(pictures), {}, options, TUpToDateResults::Rewrite) {}

TPictureRunner::TPictureRunner(std::string path, TSharedBitmap source, const IJobOptionsSource& options)
    : TPictureRunner(TWork::Show, {std::move(path)}, {}, options, TUpToDateResults::Rewrite) {
    FGivenSource = TGivenPicture{0, std::move(source), {}};
}

TPictureRunner::TPictureRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                               const IJobOptionsSource& options, TUpToDateResults upToDate)
    : TPictureRunner(TWork::Save, std::move(pictures), std::move(destinations), options, upToDate) {}

TPictureRunner::TPictureRunner(TWork work, std::vector<std::string> pictures,
                               std::vector<TDestination> destinations, const IJobOptionsSource& options,
                               TUpToDateResults upToDate)
    : FWork(work), FPictures(std::move(pictures)), FOptions(options), FDestinations(std::move(destinations)),
      FUpToDate(upToDate), FOrder(FPictures.size()), FOutcomes(FPictures.size()),
      FDone(FPictures.size(), false) {
    std::iota(FOrder.begin(), FOrder.end(), size_t(0));
}

void TPictureRunner::TakeFirst(size_t index, const TBuiltPicture& built, const TFileStamp& stamp) {
    if (index >= FPictures.size()) return;
    FOrder.erase(std::find(FOrder.begin(), FOrder.end(), index));
    FOrder.insert(FOrder.begin(), index);
    FFirstTaken = true;
    if (FWork == TWork::Save && built.Picture && !built.Picture->Empty() &&
        BuildsAlike(built.Options, FOptions.Current()))
        FGivenResult = TGivenPicture{index, built.Picture, stamp};
}

void TPictureRunner::Run(unsigned jobs, const TPictureListener& listener) {
    const size_t helpers =
        std::clamp<size_t>(std::min<size_t>(jobs, kMaxJobs), 1, std::max<size_t>(FPictures.size(), 1)) - 1;
    // Each picture splits its rows over the pool's free workers only: pictures side by side keep them busy
    // and so work alone, within the cores, while a job that has run out of pictures helps those still at
    // work on theirs.
    FTakeOrder = FOrder;
    if (FWork == TWork::Save && helpers > 0) TakeLargerFilesFirst();
    {
        // As many pictures at once as asked for: the pool starts threads for the jobs its workers cannot
        // take. Where the system allows no more threads, the ones there are do the work.
        const TWorkerPool::TOffer sideBySide(
            TWorkerPool::Shared(), int(helpers),
            [this, &listener](int) { Work(listener); }, TWorkerPool::TTurnout::AllWanted);
        Work(listener);
    }
    // The memory kept for a batch's next pictures goes back once there are none, while the program waits.
    if (FWork == TWork::Save) FreeKeptPixels();
}

// The file's size stands for the picture's work; one taken first stays in front.
void TPictureRunner::TakeLargerFilesFirst() {
    std::vector<uintmax_t> sizes(FPictures.size());
    for (const size_t index : FTakeOrder)
        sizes[index] = FileSize(FPictures[index]);
    std::stable_sort(FTakeOrder.begin() + (FFirstTaken ? 1 : 0), FTakeOrder.end(),
                     [&sizes](size_t a, size_t b) { return sizes[a] > sizes[b]; });
}

// Processes pictures until none is left.
void TPictureRunner::Work(const TPictureListener& listener) {
    for (;;) {
        const size_t position = FNext++;
        if (position >= FTakeOrder.size()) return;
        const size_t index = FTakeOrder[position];
        // A picture built before the run began is at its save already: a cancel does not drop it.
        if (FCancelled && !(FGivenResult && FGivenResult->Index == index)) return;
        TPictureOutcome outcome = Process(index, listener);
        const std::lock_guard lock(FMutex);
        FOutcomes[index] = std::move(outcome);
        FDone[index] = true;
        TellFinishedInOrder(listener);
    }
}

TPictureOutcome TPictureRunner::Process(size_t index, const TPictureListener& listener) {
    TPictureOutcome outcome{index, FPictures[index], {}, {}};
    if (PassedOver(outcome)) return outcome;
    const auto started = std::chrono::steady_clock::now();
    try {
        if (FGivenResult && FGivenResult->Index == index)
            SaveResult(*FGivenResult->Picture, FGivenResult->Stamp, outcome);
        else
            ReadBuildAndSave(listener, outcome);
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
    } catch (...) {
        outcome.Failure = "An unexpected error occurred.";
    }
    outcome.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    return outcome;
}

// A save's picture that is refused its destination, or is not to be written, is told of without being read.
bool TPictureRunner::PassedOver(TPictureOutcome& outcome) const {
    if (FWork != TWork::Save) return false;
    const TDestination& destination = FDestinations[outcome.Index];
    outcome.Failure = destination.Refusal;
    if (!outcome.Failure.empty()) return true;
    if (!destination.PassOver.empty()) {
        outcome.Skipped = true;
        outcome.Note = destination.PassOver;
        return true;
    }
    if (FUpToDate == TUpToDateResults::Skip && IsUpToDateResult(destination.Path, outcome.Source)) {
        outcome.Destination = destination.Path;
        outcome.Skipped = true;
        return true;
    }
    return false;
}

void TPictureRunner::ReadBuildAndSave(const TPictureListener& listener, TPictureOutcome& outcome) {
    const size_t index = outcome.Index;
    const auto progressOf = [index](const std::function<void(size_t, int)>& tell) -> TProgressHandler {
        if (!tell) return {};
        return [index, &tell](int percent) { tell(index, percent); };
    };
    TFileStamp source;
    TBitmap32 picture;
    TSharedBitmap shown; // the picture as read, kept by the listener as long as it likes
    // Counted while the picture is read, when the colours are to be stretched.
    std::optional<TLevelCounts> levels;
    if (FGivenSource && FGivenSource->Index == index) {
        shown = FGivenSource->Picture;
    } else {
        if (listener.Starting) {
            const std::lock_guard lock(FMutex);
            listener.Starting(index, FPictures.size(), outcome.Source);
        }
        if (FWork == TWork::Glance) {
            shown = std::make_shared<const TBitmap32>(LoadPreviewPicture(outcome.Source));
        } else {
            const TJobOptions reading = FOptions.Current();
            picture = LoadSourcePicture(outcome.Source, progressOf(listener.ReadProgress), &source,
                                        reading.EnhanceColors ? &levels : nullptr, reading.Background);
            if (FWork == TWork::Show || listener.Read)
                shown = std::make_shared<const TBitmap32>(std::move(picture));
        }
        if (listener.Read) listener.Read(index, shown, source);
        if (FWork == TWork::Glance) return;
    }
    if (FCancelled) {
        outcome.Stopped = true;
        return;
    }
    if (listener.Building) listener.Building(index);
    // One reading of the options for the whole build, handed back with the picture it gives.
    const TJobOptions options = FOptions.Current();
    const TFixedJobOptions buildOptions(options);
    const TProgressHandler buildProgress = progressOf(listener.BuildProgress);
    const TLevelCounts* knownLevels = levels ? &*levels : nullptr;
    TBitmap32 built = shown ? BuildDstPicture(*shown, buildOptions, buildProgress, knownLevels)
                            : BuildDstPicture(std::move(picture), buildOptions, buildProgress, knownLevels);
    shown.reset();
    if (FWork == TWork::Save && !listener.Built) {
        SaveResult(std::move(built), source, outcome);
        return;
    }
    TBuiltPicture handed{std::make_shared<const TBitmap32>(std::move(built)), options};
    if (FResultBound) handed.Result = ResultWithinBound(outcome.Source, *handed.Picture, options);
    if (listener.Built) listener.Built(index, handed);
    if (FWork == TWork::Save) SaveResult(*handed.Picture, source, outcome);
}

TSharedBitmap TPictureRunner::ResultWithinBound(const std::string& source, const TBitmap32& built,
                                                const TJobOptions& options) const {
    TBitmap32 result = ResultPicture(source, built, options);
    // Made smaller with the kernel the build chose, as the preview of the built picture is.
    result.AssignSettings(built);
    const TTargetSize size = FitWithin(result.Width(), result.Height(), *FResultBound, true);
    if (size == TTargetSize{result.Width(), result.Height()})
        return std::make_shared<const TBitmap32>(std::move(result));
    TBitmap32 smaller;
    smaller.AssignSettings(built);
    smaller.SetSize(size.Width, size.Height);
    DrawTo(result, smaller);
    return std::make_shared<const TBitmap32>(std::move(smaller));
}

template <typename Picture>
void TPictureRunner::SaveResult(Picture&& picture, const TFileStamp& source, TPictureOutcome& outcome) const {
    const TTargetSize size = ResultSize(picture, FOptions.Current());
    TSavedPicture saved = SavePicture(outcome.Source, std::forward<Picture>(picture), FOptions,
                                      FDestinations[outcome.Index].Path, &source);
    outcome.Destination = std::move(saved.Destination);
    outcome.Trashed = std::move(saved.Trashed);
    outcome.MetadataLeftOut = std::move(saved.MetadataLeftOut);
    outcome.Width = size.Width;
    outcome.Height = size.Height;
}

void TPictureRunner::TellFinishedInOrder(const TPictureListener& listener) {
    for (; FTold < FOrder.size() && FDone[FOrder[FTold]]; ++FTold)
        if (listener.Finished) listener.Finished(FOutcomes[FOrder[FTold]]);
}

} // namespace lumora
