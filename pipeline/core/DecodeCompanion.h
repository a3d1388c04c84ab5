#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/WorkerPool.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace lumora {

// Works beside a single-threaded decoder that fills a large new picture row by row from the top, on a worker
// of the shared pool that the decoder leaves idle. First it maps in the picture's pages ahead of the decoder:
// a camera picture spans tens of thousands of them, and taking their faults one by one in the decoder costs
// as much as a filter pass. Then, when asked, it counts the levels of the rows the decoder has finished, so
// that the colour stretch finds them counted instead of reading the whole picture once more. The companion is
// offered, not awaited: when no worker is free (pictures side by side keep them busy), the decoder's thread
// counts every row itself once the rows are done. Smaller pictures, and machines of one core, get no
// companion: it would cost more than it saves.
class TDecodeCompanion {
  public:
    TDecodeCompanion(const TBitmap32& picture, bool countLevels);
    // Stops the companion wherever it is, as after a decoding error, and waits for it to leave.
    ~TDecodeCompanion();
    TDecodeCompanion(const TDecodeCompanion&) = delete;
    TDecodeCompanion& operator=(const TDecodeCompanion&) = delete;

    // The first rows rows of the picture are decoded and stay as they are.
    void RowsDone(int rows) noexcept;
    // Once every row is done: counts the rows the companion has not reached, here and there at once, and
    // returns the counts of the whole picture; none when the picture gets no companion or it was not asked to
    // count.
    std::optional<TLevelCounts> FinishCounting();

  private:
    // Counts the next rows nobody has taken among those done; false when there are none at the moment.
    bool CountNextRows(TLevelCounter& counter);
    void MapInPagesAhead(uint8_t* block, size_t bytes);
    void Accompany(uint8_t* block, size_t bytes);

    const TBitmap32& FPicture;
    const bool FCounting;
    std::atomic<int> FRowsDone{0};                 // -1 once stopped
    std::atomic<int> FNextRow{0};                  // the first row no one counts yet
    std::optional<TLevelCounter> FCompanionCounts; // only while a companion counts: its tables are 260 KB
    // Last, so that it ends first: its end waits for a companion that came.
    std::optional<TWorkerPool::TOffer> FOffer;
};

} // namespace lumora
