#pragma once

#include <cstdint>
#include <functional>

namespace lumora {

// A run of consecutive rows [First, End), worked on by thread number Thread (0 is the calling thread).
struct TRowBand {
    int First;
    int End;
    int Thread;
};

// How many threads a picture of rowCount rows and pixelCount pixels is split over: ProcessorCount()
// (or the count of the innermost TScopedRowThreads on this thread), one for small pictures, where starting
// threads costs more than it saves, and never more than one per row.
int RowThreadCount(int rowCount, int64_t pixelCount);

// While it lives, RowThreadCount on this thread answers threadCount whatever the size (still at most one
// per row): 1 where pictures are already processed side by side, more to exercise the split on small ones.
class TScopedRowThreads {
  public:
    explicit TScopedRowThreads(int threadCount);
    ~TScopedRowThreads();
    TScopedRowThreads(const TScopedRowThreads&) = delete;
    TScopedRowThreads& operator=(const TScopedRowThreads&) = delete;

  private:
    int FOuterCount;
};

// Calls work once for each band of a split of rows [0, rowCount) into bands, on at most threadCount threads:
// the calling thread and the workers of the shared pool that are free; a band is handed to whichever thread
// is free, in row order. When onRowsDone is set, the calling thread gives it the number of leading rows
// finished whenever that number grows, ending with rowCount. An exception thrown by work or onRowsDone stops
// the handing out; the first one is rethrown on the calling thread once every thread has ended.
void ForEachRowBand(int rowCount, int threadCount, const std::function<void(TRowBand)>& work,
                    const std::function<void(int doneRows)>& onRowsDone = {});

} // namespace lumora
