#pragma once

#include "pipeline/adjust/TargetSize.h"
#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/FileStamp.h"
#include "pipeline/core/JobOptions.h"
#include "pipeline/output/DestinationRule.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// More pictures at once than this only add memory: each picture's own steps use every core already.
inline constexpr unsigned kMaxJobs = 64;

// What became of one picture of a run.
struct TPictureOutcome {
    size_t Index = 0;
    std::string Source;
    std::string Destination; // where the result was written, or is when skipped; empty when it failed
    std::string Failure;     // why it was not written, shown or built; empty when it was
    bool Stopped = false;    // a cancel came before it was built: neither written nor failed
    bool Skipped = false;    // passed over without being read: its result was up to date, or as Note says
    std::string Note{};      // why a skipped picture was passed over, when not for an up-to-date result
    std::string Trashed{};   // replaced: where the original now lies in the Trash; empty without a backup
    // written: what of the source's metadata it could not carry, each said in a sentence
    std::vector<std::string> MetadataLeftOut{};
    int Width = 0; // the size of the result written
    int Height = 0;
    int64_t Milliseconds = 0; // the time spent on the picture
};

// What becomes of a picture whose result is already there and no older than the picture itself.
enum class TUpToDateResults { Rewrite, Skip };

// A destination picture as it was built.
struct TBuiltPicture {
    TSharedBitmap Picture; // what the result is written from, at full size
    TJobOptions Options;   // the options it was built with
    // Asked for with ShowResultsWithin: the result as it will be written (upright, fitted, sharpened,
    // watermarked), made smaller to fit within the size asked; null otherwise.
    TSharedBitmap Result{};
};

// What a run hands back while it runs, all to one listener; any part may be left empty. Starting and
// Finished are called one at a time, never at once: Starting as a picture is taken up to be read, Finished
// for each picture in list order (one taken first comes first), whatever the order in which they are taken
// up or finish. The
// others are called from the thread that works on the picture, in this order: how far the reading is in
// percent; the picture as read with the stamp of the version read; Building, just before the options for
// the build are read; how far the build is; the destination picture built. Pictures handed back are shared:
// the listener may keep them, and nothing changes them. In a save without Read, the build changes the
// picture read in place, which saves a full-size picture's memory.
struct TPictureListener {
    std::function<void(size_t index, size_t count, const std::string& source)> Starting;
    std::function<void(size_t index, int percent)> ReadProgress;
    std::function<void(size_t index, const TSharedBitmap& picture, const TFileStamp& stamp)> Read;
    std::function<void(size_t index)> Building;
    std::function<void(size_t index, int percent)> BuildProgress;
    std::function<void(size_t index, const TBuiltPicture& built)> Built;
    std::function<void(const TPictureOutcome& outcome)> Finished;
};

// The one way a picture is taken from its file (or from a picture already read) to what the user sees or
// gets: shown, rebuilt or saved. Up to `jobs` pictures are worked on at once, by the calling thread and
// workers of the shared pool (no more than kMaxJobs, nor than there are pictures; fewer when the system
// allows no more threads), in list order unless one is taken first. A save of several pictures at once takes
// the larger files up first: a large picture left for last would keep one job at work while the others
// wait. Cancel lets no further picture start and
// drops the ones read but not yet built; those being built or saved finish, and so does a first picture given
// built. Failures come back in the outcome, never as an error out of Run.
class TPictureRunner {
  public:
    // Glances at the pictures at these paths: each is read small, as the file's own thumbnail when it keeps
    // one, only to be looked at; nothing is built.
    explicit TPictureRunner(std::vector<std::string> pictures);
    // Shows the pictures at these paths: each is read whole and its destination picture built, with the
    // options read as the build begins.
    TPictureRunner(std::vector<std::string> pictures, const IJobOptionsSource& options);
    // Builds the destination picture of source, read already from path (the watermark may tell the file's
    // date), without reading the file again: the picture's index is 0, and nothing comes before Building.
    TPictureRunner(std::string path, TSharedBitmap source, const IJobOptionsSource& options);
    TPictureRunner(const TPictureRunner&) = delete;
    TPictureRunner& operator=(const TPictureRunner&) = delete;

    // The picture at index is taken up first. In a save, a built picture given with it, made from the version
    // stamp describes with options that build as this run's do, is its result: it is saved as it is, without
    // reading the file again.
    void TakeFirst(size_t index, const TBuiltPicture& built = {}, const TFileStamp& stamp = {});
    // Each built picture comes with its result made smaller to fit within width x height (both above 0).
    void ShowResultsWithin(int width, int height) { FResultBound = TTargetSize{width, height}; }

    void Run(unsigned jobs, const TPictureListener& listener);
    void Cancel() { FCancelled = true; }

  protected:
    // A save to destinations planned beforehand: a picture refused its destination, or passed over, is never
    // read. A save gives back the pixel memory kept for its next pictures when it ends.
    TPictureRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                   const IJobOptionsSource& options, TUpToDateResults upToDate);

  private:
    enum class TWork { Glance, Show, Save };
    // A picture handed to the runner: a source read already, or a result built already.
    struct TGivenPicture {
        size_t Index;
        TSharedBitmap Picture;
        TFileStamp Stamp;
    };

    TPictureRunner(TWork work, std::vector<std::string> pictures, std::vector<TDestination> destinations,
                   const IJobOptionsSource& options, TUpToDateResults upToDate);

    void TakeLargerFilesFirst();
    void Work(const TPictureListener& listener);
    TPictureOutcome Process(size_t index, const TPictureListener& listener);
    bool PassedOver(TPictureOutcome& outcome) const;
    void ReadBuildAndSave(const TPictureListener& listener, TPictureOutcome& outcome);
    TSharedBitmap ResultWithinBound(const std::string& source, const TBitmap32& built,
                                    const TJobOptions& options) const;
    // picture is a TBitmap32 given away (its save may change it) or kept by someone else (const).
    template <typename Picture>
    void SaveResult(Picture&& picture, const TFileStamp& source, TPictureOutcome& outcome) const;
    void TellFinishedInOrder(const TPictureListener& listener);

    const TWork FWork;
    const std::vector<std::string> FPictures;
    const IJobOptionsSource& FOptions;
    const std::vector<TDestination> FDestinations; // a save's only
    const TUpToDateResults FUpToDate;
    std::vector<size_t> FOrder;     // the list's positions in list order, one taken first in front
    std::vector<size_t> FTakeOrder; // the same in the order they are taken up, set as the run starts
    bool FFirstTaken = false;
    std::optional<TGivenPicture> FGivenSource;
    std::optional<TGivenPicture> FGivenResult;
    std::optional<TTargetSize> FResultBound;
    std::atomic<size_t> FNext{0};
    std::atomic<bool> FCancelled{false};
    std::mutex FMutex; // guards what follows, and the calls to Starting and Finished
    std::vector<TPictureOutcome> FOutcomes;
    std::vector<bool> FDone;
    size_t FTold = 0;
};

} // namespace lumora
