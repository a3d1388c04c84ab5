#include "pipeline/core/BackgroundPrefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace lumora {

namespace {

// Smaller blocks fault in quickly enough that a thread would cost more than it saves.
constexpr size_t kMinimumBytes = size_t(8) << 20;

} // namespace

TBackgroundPrefault::TBackgroundPrefault(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < kMinimumBytes || std::thread::hardware_concurrency() < 2) return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    // Kernels without MADV_POPULATE_WRITE refuse it, and the pages then fault in as they are written.
    FThread = std::jthread(
        [start, end] { ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE); });
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace lumora
