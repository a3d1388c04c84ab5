/*
 * Owns one private anonymous mapping from Map until destruction, and can give up the contents of
 * leading pages earlier.
 */
#include "pipeline/formats/heif/MappedMemory.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace lumora {

std::unique_ptr<TMappedMemory> TMappedMemory::Map(size_t bytes) {
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    std::unique_ptr<TMappedMemory> memory(new (std::nothrow)
                                              TMappedMemory(static_cast<uint8_t*>(data), bytes));
    // Without an owner no destructor would unmap the memory.
    if (!memory) munmap(data, bytes);
    return memory;
}

TMappedMemory::~TMappedMemory() {
    munmap(FData, FSize);
}

void TMappedMemory::Release(const uint8_t* start, size_t bytes) const {
    // Rounded down to spare the samples sharing the last page: with 4096-byte pages, 10000 bytes
    // release 8192.
    const size_t whole = bytes / PageSize() * PageSize();
    if (whole) madvise(const_cast<uint8_t*>(start), whole, MADV_DONTNEED);
}

size_t TMappedMemory::PageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace lumora
