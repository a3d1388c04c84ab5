#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumora {

// Memory mapped apart from the allocator's heap, from a page boundary, for a decoded picture's samples: its
// pages go back to the system as soon as it is freed, and a run of them can go back before, once the samples
// in it are converted and never read again.
class TMappedMemory {
  public:
    // None when the system has not that much memory to give.
    static std::unique_ptr<TMappedMemory> Map(size_t bytes);
    ~TMappedMemory();
    TMappedMemory(const TMappedMemory&) = delete;
    TMappedMemory& operator=(const TMappedMemory&) = delete;

    uint8_t* Data() const { return FData; }
    // Hands back the whole pages that lie within the first `bytes` bytes from `start`, which must lie on a
    // page boundary; reading them again gives zeros.
    void Release(const uint8_t* start, size_t bytes) const;

    static size_t PageSize();

  private:
    TMappedMemory(uint8_t* data, size_t size) : FData(data), FSize(size) {}

    uint8_t* FData;
    size_t FSize;
};

} // namespace lumora
