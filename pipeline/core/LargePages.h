#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace lumora {

// Large blocks in 2 MiB pages. Every fresh 4 KiB page costs a page fault on its first use, and on the
// virtual machines a batch often runs on a fault costs 10 to 20 µs: about 20 ms for a 5 MB photo file read
// into fresh memory, against under 2 ms in 2 MiB pages.
constexpr size_t kLargePageBytes = size_t(2) << 20;
// Blocks from half a large page up take whole large pages: at most half of such a block is waste, and its
// faults drop from hundreds to one or two.
constexpr size_t kLargePageFromBytes = kLargePageBytes / 2;

// A block of bytes. One of kLargePageFromBytes or more is fresh memory that holds zeros, starts on a
// large-page boundary and takes whole large pages; a smaller one is an ordinary block with unspecified
// contents. Throws std::bad_alloc. Freed with FreeLargePageBlock and the same size; null is ignored.
void* AllocateLargePageBlock(size_t bytes);
void FreeLargePageBlock(void* block, size_t bytes) noexcept;
// Makes a block of oldBytes from AllocateLargePageBlock hold newBytes, both at least kLargePageFromBytes,
// with its contents kept: the pages it has stay in, and only those added are fresh, so a block grown for a
// larger picture costs the faults of the growth alone. The block may move; the result is freed with newBytes.
// Throws std::bad_alloc, leaving the block as it was.
void* GrowLargePageBlock(void* block, size_t oldBytes, size_t newBytes);

// An allocator for buffers that may hold megabytes, such as a whole file. Elements made without a value are
// left as the memory holds them (zeros, for large blocks) rather than cleared: the file's bytes are read
// over them at once.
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
    void deallocate(T* block, size_t count) noexcept { FreeLargePageBlock(block, count * sizeof(T)); }
    template <class U>
    void construct(U* element) noexcept {
        ::new (static_cast<void*>(element)) U;
    }
    template <class U, class... TArgs>
    void construct(U* element, TArgs&&... args) {
        ::new (static_cast<void*>(element)) U(std::forward<TArgs>(args)...);
    }

    template <class U>
    bool operator==(const TLargePageAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace lumora
