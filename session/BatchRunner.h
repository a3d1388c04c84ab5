#pragma once

#include "pipeline/core/JobOptions.h"
#include "pipeline/output/DestinationRule.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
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
    bool Skipped = false;    // its result was up to date, and the picture was not read
    int Width = 0;           // the size of the result written
    int Height = 0;
    int64_t Milliseconds = 0; // the time spent on the picture
};

// What becomes of a picture whose result is already there and no older than the picture itself.
enum class TUpToDateResults { Rewrite, Skip };

// What a batch tells while it runs. Both are called one at a time, never at once: Starting as a picture is
// taken up, Finished for each picture in list order, whatever the order in which the pictures finish.
struct TBatchListener {
    std::function<void(size_t index, size_t count, const std::string& source)> Starting;
    std::function<void(const TPictureOutcome& outcome)> Finished;
};

// Loads, builds and saves every picture of a list as the window's Go does. The destinations are planned
// before any picture is read (a picture refused its destination is never read), then up to `jobs` pictures
// are processed at once (no more than kMaxJobs, nor than there are pictures; fewer when the system allows no
// more threads). Cancel lets no further picture start; those already at work finish.
class TBatchRunner {
  public:
    TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options);
    // The same with destinations planned beforehand (over a larger list, of which these pictures are a part).
    TBatchRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                 const IJobOptionsSource& options, TUpToDateResults upToDate);

    void Run(unsigned jobs, const TBatchListener& listener);
    void Cancel() { FCancelled = true; }

  private:
    void Work(int rowThreads, const TBatchListener& listener);
    TPictureOutcome Process(size_t index) const;
    void TellFinishedInOrder(const TBatchListener& listener);

    const std::vector<std::string> FPictures;
    const IJobOptionsSource& FOptions;
    const std::vector<TDestination> FDestinations;
    const TUpToDateResults FUpToDate;
    std::atomic<size_t> FNext{0};
    std::atomic<bool> FCancelled{false};
    std::mutex FMutex; // guards what follows, and the calls to the listener
    std::vector<TPictureOutcome> FOutcomes;
    std::vector<bool> FDone;
    size_t FTold = 0;
};

} // namespace lumora
