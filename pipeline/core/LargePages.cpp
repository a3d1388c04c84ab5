#include "pipeline/core/LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace lumora {

void AskForLargePages(void* block, size_t bytes) noexcept {
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePageBytes - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void* AllocateLargePageBlock(size_t bytes) {
    if (bytes < kLargePageBytes) {
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
        throw std::bad_alloc();
    }
    // A partly used last large page would be backed by small pages.
    if (bytes > SIZE_MAX - kLargePageBytes) throw std::bad_alloc();
    const size_t whole = (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    void* block = std::aligned_alloc(kLargePageBytes, whole);
    if (block == nullptr) throw std::bad_alloc();
    AskForLargePages(block, whole);
    return block;
}

void FreeLargePageBlock(void* block) noexcept {
    std::free(block);
}

} // namespace lumora
