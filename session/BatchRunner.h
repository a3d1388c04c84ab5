#pragma once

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

// What became of one picture of a batch.
struct TPictureOutcome {
    size_t Index = 0;
    std::string Source;
    std::string Destination; // where the result was written, or is when skipped; empty when it failed
    std::string Failure;     // why it was not written; empty when it was
    bool Stopped = false;    // a cancel came before it was built: neither written nor failed
    bool Skipped = false;    // passed over without being read: its result was up to date, or as Note says
    std::string Note{};      // why a skipped picture was passed over, when not for an up-to-date result
    std::string Trashed{};   // replaced: where the original now lies in the Trash; empty without a backup
    // written: what of the source's metadata it could not carry, each said in a sentence
    std::vector<std::string> MetadataLeftOut{};
    int Width = 0;           // the size of the result written
    int Height = 0;
    int64_t Milliseconds = 0; // the time spent on the picture
};

// What becomes of a picture whose result is already there and no older than the picture itself.
enum class TUpToDateResults { Rewrite, Skip };

// What a batch tells while it runs. Starting and Finished are called one at a time, never at once: Starting
// as a picture is taken up to be read, Finished for each picture in the order the pictures were taken up,
// whatever the order in which they finish. The others serve a window that shows the work: the picture as
// read and as built (shared: the listener may keep them, and nothing changes them), and how far the reading
// and the building are in percent; they are called from the thread that works on the picture, and may be
// left empty. Without Read, the build changes the picture read in place, which saves a full-size picture's
// memory.
struct TBatchListener {
    std::function<void(size_t index, size_t count, const std::string& source)> Starting;
    std::function<void(const TPictureOutcome& outcome)> Finished;
    std::function<void(size_t index, const TSharedBitmap& picture, const TFileStamp& stamp)> Read;
    std::function<void(size_t index, const TSharedBitmap& picture)> Built;
    std::function<void(size_t index, int percent)> ReadProgress;
    std::function<void(size_t index, int percent)> BuildProgress;
};

// Loads, builds and saves every picture of a list as the window's Go does. The destinations are planned
// before any picture is read (a picture refused its destination is never read), then up to `jobs` pictures
// are processed at once (no more than kMaxJobs, nor than there are pictures; fewer when the system allows no
// more threads), in list order unless one is taken first. Cancel lets no further picture start and drops the
// ones not yet built; those being built or saved finish, and so does a first picture given built.
class TBatchRunner {
  public:
    TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options);
    // The same with destinations planned beforehand (over a larger list, of which these pictures are a part).
    TBatchRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                 const IJobOptionsSource& options, TUpToDateResults upToDate);

    // The picture at index is taken up first. A built picture given with it is its result, made with this
    // batch's options from the version stamp describes: it is saved as it is, without reading the file again.
    void TakeFirst(size_t index, TSharedBitmap built = {}, const TFileStamp& stamp = {});

    void Run(unsigned jobs, const TBatchListener& listener);
    void Cancel() { FCancelled = true; }

  private:
    // A picture's result, built before the batch began.
    struct TBuiltPicture {
        size_t Index;
        TSharedBitmap Picture;
        TFileStamp Stamp;
    };

    void Work(int rowThreads, const TBatchListener& listener);
    TPictureOutcome Process(size_t index, const TBatchListener& listener);
    void ReadBuildAndSave(const TBatchListener& listener, TPictureOutcome& outcome);
    // picture is a TBitmap32 given away (its save may change it) or kept by someone else (const).
    template <typename Picture>
    void SaveResult(Picture&& picture, const TFileStamp& source, TPictureOutcome& outcome) const;
    void TellFinishedInOrder(const TBatchListener& listener);

    const std::vector<std::string> FPictures;
    const IJobOptionsSource& FOptions;
    const std::vector<TDestination> FDestinations;
    const TUpToDateResults FUpToDate;
    std::vector<size_t> FOrder; // the list's positions in the order they are taken up
    std::optional<TBuiltPicture> FBuiltFirst;
    std::atomic<size_t> FNext{0};
    std::atomic<bool> FCancelled{false};
    std::mutex FMutex; // guards what follows, and the calls to Starting and Finished
    std::vector<TPictureOutcome> FOutcomes;
    std::vector<bool> FDone;
    size_t FTold = 0;
};

} // namespace lumora
