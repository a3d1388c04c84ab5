#pragma once

#include <cstddef>
#include <new>

namespace lumora {

// Large blocks in 2 MiB pages. Every fresh 4 KiB page costs a page fault on its first use, and on the
// virtual machines a batch often runs on a fault costs 10 to 20 µs: about 20 ms for a 5 MB photo file read
// into fresh memory, against under 2 ms in 2 MiB pages.
constexpr size_t kLargePageBytes = size_t(2) << 20;

// Asks the system for large pages behind the whole 2 MiB pages inside the block. Where the system gives them
// only on request this is what makes it; a refusal changes nothing.
void AskForLargePages(void* block, size_t bytes) noexcept;

// Blocks for AllocateLargePageBlock's caller: one of kLargePageBytes or more starts on a large-page boundary
// and takes whole large pages, smaller ones are ordinary. Throws std::bad_alloc; the contents are
// unspecified. Freed with FreeLargePageBlock.
void* AllocateLargePageBlock(size_t bytes);
void FreeLargePageBlock(void* block) noexcept;

// An allocator for buffers that may hold megabytes, such as a whole file.
template <class T>
class TLargePageAllocator {
  public:
    using value_type = T;

    TLargePageAllocator() = default;
    template <class U>
    TLargePageAllocator(const TLargePageAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLargePageBlock(count * sizeof(T)));
    }
    void deallocate(T* block, size_t) noexcept { FreeLargePageBlock(block); }

    template <class U>
    bool operator==(const TLargePageAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace lumora
