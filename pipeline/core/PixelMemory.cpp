#include "pipeline/core/PixelMemory.h"

#include "pipeline/core/LargePages.h"
#include "pipeline/core/ProcessorCount.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace lumora {

namespace {

// Smaller blocks go back to the system when they are freed.
constexpr size_t kKeptFromBytes = 4 * kLargePageBytes;
// One more block than pictures may be in work at once (a job per core, or the window showing a picture and
// its result while the next is read), so that a small picture taking a large block rarely leaves a large
// one without.
size_t KeptBlockCount() {
    return size_t(std::max(2, ProcessorCount())) + 1;
}

struct TKeptBlock {
    uint32_t* Block;
    size_t Capacity;
};

class TKeptBlocks {
  public:
    TKeptBlocks() : FLimit(KeptBlockCount()) { FBlocks.reserve(FLimit); }

    // The smallest kept block that holds count pixels, else the largest, for the caller to grow: a kept
    // block's pages are the program's already, so a larger one costs nothing more, and a smaller one saves
    // the faults of the part it has. None when no block is kept.
    std::optional<TKeptBlock> Take(size_t count) {
        const std::lock_guard lock(FMutex);
        if (FBlocks.empty()) return std::nullopt;
        // One that holds count before one that does not; of the first the smallest, of the others the largest.
        const auto better = [count](const TKeptBlock& a, const TKeptBlock& b) {
            const bool aHolds = a.Capacity >= count, bHolds = b.Capacity >= count;
            if (aHolds != bHolds) return aHolds;
            return aHolds ? a.Capacity < b.Capacity : a.Capacity > b.Capacity;
        };
        const auto best = std::min_element(FBlocks.begin(), FBlocks.end(), better);
        const TKeptBlock taken = *best;
        FBlocks.erase(best);
        return taken;
    }

    // Keeps block; the block kept longest goes back to the system when there are too many.
    void Keep(uint32_t* block, size_t capacity) noexcept {
        TKeptBlock oldest{nullptr, 0};
        {
            const std::lock_guard lock(FMutex);
            if (FBlocks.size() == FLimit) {
                oldest = FBlocks.front();
                FBlocks.erase(FBlocks.begin());
            }
            FBlocks.push_back({block, capacity}); // never beyond FLimit, reserved beforehand
        }
        FreeLargePageBlock(oldest.Block, oldest.Capacity * sizeof(uint32_t));
    }

    void FreeAll() noexcept {
        const std::lock_guard lock(FMutex);
        for (const TKeptBlock& block : FBlocks)
            FreeLargePageBlock(block.Block, block.Capacity * sizeof(uint32_t));
        FBlocks.clear(); // the reserved room stays for the next batch
    }

  private:
    const size_t FLimit;
    std::mutex FMutex;
    std::vector<TKeptBlock> FBlocks; // oldest first
};

// Never destroyed: pictures freed while the program ends still have somewhere to go.
TKeptBlocks& KeptBlocks() {
    static TKeptBlocks* const blocks = new TKeptBlocks;
    return *blocks;
}

// A kept block made to hold count pixels; none, and the block freed, when there is no memory for that.
std::optional<TKeptBlock> Grown(TKeptBlock kept, size_t count) noexcept {
    try {
        return TKeptBlock{static_cast<uint32_t*>(GrowLargePageBlock(kept.Block, kept.Capacity * sizeof(uint32_t),
                                                                    count * sizeof(uint32_t))),
                          count};
    } catch (const std::bad_alloc&) {
        FreeLargePageBlock(kept.Block, kept.Capacity * sizeof(uint32_t));
        return std::nullopt;
    }
}

} // namespace

uint32_t* AllocatePixels(size_t count, TPixelContents contents, size_t& capacity) {
    const size_t bytes = count * sizeof(uint32_t);
    if (bytes >= kKeptFromBytes) {
        if (std::optional<TKeptBlock> kept = KeptBlocks().Take(count)) {
            if (kept->Capacity < count) kept = Grown(*kept, count);
            if (kept) {
                if (contents == TPixelContents::Zeroed) std::memset(kept->Block, 0, bytes);
                capacity = kept->Capacity;
                return kept->Block;
            }
        }
    }
    if (bytes < kLargePageFromBytes) {
        auto* block = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
        if (block != nullptr) capacity = count;
        return block;
    }
    // From an 800 x 600 result up, in large pages: fresh, so already zeros.
    try {
        auto* block = static_cast<uint32_t*>(AllocateLargePageBlock(bytes));
        capacity = count;
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FreeKeptPixels() noexcept {
    KeptBlocks().FreeAll();
}

void ReleasePixels(uint32_t* block, size_t capacity) noexcept {
    if (block == nullptr) return;
    if (capacity * sizeof(uint32_t) >= kKeptFromBytes)
        KeptBlocks().Keep(block, capacity);
    else
        FreeLargePageBlock(block, capacity * sizeof(uint32_t));
}

} // namespace lumora
