#include "pipeline/core/LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace lumora {

namespace {

uintptr_t RoundUpToLargePage(uintptr_t value) {
    return (value + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
}

// A fresh block of whole bytes, a multiple of kLargePageBytes, that starts on a large-page boundary.
void* MapOnLargePageBoundary(size_t whole) {
    // Mapped afresh rather than taken from the allocator: memory it hands out again may already lie in small
    // pages, which the system does not turn into a large one on request. A large page more than needed is
    // mapped so that the block can start on a boundary; the ends beyond it are given back at once.
    void* mapped = ::mmap(nullptr, whole + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t first = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = RoundUpToLargePage(first);
    if (start > first) ::munmap(mapped, start - first);
    if (const uintptr_t tail = first + whole + kLargePageBytes - (start + whole); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + whole), tail);
    auto* block = reinterpret_cast<void*>(start);
    // Where the system gives large pages only on request; a refusal leaves small pages.
    ::madvise(block, whole, MADV_HUGEPAGE);
    return block;
}

} // namespace

void* AllocateLargePageBlock(size_t bytes) {
    if (bytes < kLargePageFromBytes) {
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
        throw std::bad_alloc();
    }
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    return MapOnLargePageBoundary(RoundUpToLargePage(bytes));
}

void* GrowLargePageBlock(void* block, size_t oldBytes, size_t newBytes) {
    if (newBytes > SIZE_MAX / 2) throw std::bad_alloc();
    const size_t oldWhole = RoundUpToLargePage(oldBytes);
    const size_t newWhole = RoundUpToLargePage(newBytes);
    if (newWhole <= oldWhole) return block;
    // In place where the addresses after the block are free; the new part takes the block's advice.
    if (::mremap(block, oldWhole, newWhole, 0) != MAP_FAILED) return block;
    // Else its pages move onto the start of a fresh block as they are: both start on a boundary, so large
    // pages move whole, without being copied or split.
    void* grown = MapOnLargePageBoundary(newWhole);
    if (::mremap(block, oldWhole, oldWhole, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
        ::munmap(grown, newWhole);
        throw std::bad_alloc();
    }
    return grown;
}

void FreeLargePageBlock(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargePageFromBytes)
        std::free(block);
    else
        ::munmap(block, RoundUpToLargePage(bytes));
}

} // namespace lumora
