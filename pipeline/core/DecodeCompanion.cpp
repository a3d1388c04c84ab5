#include "pipeline/core/DecodeCompanion.h"

#include "pipeline/core/ProcessorCount.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace lumora {

namespace {

// Smaller pictures fault in and are counted quickly enough that a companion would cost more than it saves.
constexpr size_t kMinimumBytes = size_t(8) << 20;
// Rows taken at a time: enough to make the hand-over cheap, few enough to share the last rows out evenly.
constexpr int kRowsAtATime = 16;
// Bytes mapped in at a time: a few large pages, so that a companion behind the decoder stops soon.
constexpr size_t kBytesMappedAtATime = size_t(4) << 20;

// Kernels without MADV_POPULATE_WRITE refuse it, and the pages then fault in as they are written.
void MapInPages(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

TDecodeCompanion::TDecodeCompanion(const TBitmap32& picture, bool countLevels)
    : FPicture(picture), FCounting(countLevels) {
    const size_t bytes = size_t(picture.Width()) * size_t(picture.Height()) * sizeof(TColor32);
    if (bytes < kMinimumBytes || ProcessorCount() < 2) return;
    // The pages are mapped in without their contents being touched, so the decoder may write them meanwhile.
    auto* block = reinterpret_cast<uint8_t*>(const_cast<TColor32*>(picture.Bits()));
    if (FCounting) FCompanionCounts.emplace();
    FOffer.emplace(TWorkerPool::Shared(), 1, [this, block, bytes](int) { Accompany(block, bytes); });
}

TDecodeCompanion::~TDecodeCompanion() {
    if (!FOffer) return;
    FRowsDone.store(-1, std::memory_order_release);
    FRowsDone.notify_all();
}

void TDecodeCompanion::RowsDone(int rows) noexcept {
    if (!FOffer) return;
    FRowsDone.store(rows, std::memory_order_release);
    if (rows % kRowsAtATime == 0 || rows == FPicture.Height()) FRowsDone.notify_one();
}

bool TDecodeCompanion::CountNextRows(TLevelCounter& counter) {
    int first = FNextRow.load(std::memory_order_relaxed);
    while (true) {
        const int done = FRowsDone.load(std::memory_order_acquire);
        if (first >= done) return false;
        const int end = std::min(done, first + kRowsAtATime);
        if (FNextRow.compare_exchange_weak(first, end, std::memory_order_relaxed)) {
            for (int y = first; y < end; ++y)
                counter.CountRow(FPicture.ScanLine(y), FPicture.Width());
            return true;
        }
    }
}

// Pages the decoder has written are in already, and once it is through the rest is of no use: on memory the
// system must first hand out, mapping in can take longer than decoding, and the decoder's end waits for the
// companion.
void TDecodeCompanion::MapInPagesAhead(uint8_t* block, size_t bytes) {
    const size_t rowBytes = size_t(FPicture.Width()) * sizeof(TColor32);
    for (size_t start = 0; start < bytes; start += kBytesMappedAtATime) {
        const int decoded = FRowsDone.load(std::memory_order_acquire);
        if (decoded < 0 || decoded == FPicture.Height()) return;
        const size_t end = std::min(bytes, start + kBytesMappedAtATime);
        if (size_t(decoded) * rowBytes < end) MapInPages(block + start, end - start);
    }
}

void TDecodeCompanion::Accompany(uint8_t* block, size_t bytes) {
    MapInPagesAhead(block, bytes);
    if (!FCounting) return;
    const int height = FPicture.Height();
    while (true) {
        if (CountNextRows(*FCompanionCounts)) continue;
        const int done = FRowsDone.load(std::memory_order_acquire);
        if (done < 0 || FNextRow.load(std::memory_order_relaxed) >= height) return;
        if (FNextRow.load(std::memory_order_relaxed) < done) continue;
        FRowsDone.wait(done, std::memory_order_acquire);
    }
}

std::optional<TLevelCounts> TDecodeCompanion::FinishCounting() {
    if (!FCounting || !FOffer) return std::nullopt;
    TLevelCounter counter;
    while (CountNextRows(counter)) {
    }
    FOffer.reset(); // a companion that came has counted its last rows and left
    TLevelCounts counts;
    counter.AddTo(counts);
    FCompanionCounts->AddTo(counts);
    return counts;
}

} // namespace lumora
