#pragma once

#include <cstddef>
#include <thread>

namespace lumora {

// Maps in the pages of a freshly allocated block on another thread while the caller starts filling it
// from the front. A camera picture spans tens of thousands of pages, and taking their faults one by one in
// the decoder costs as much as a filter pass; on a second core that cost overlaps the decoding. The
// contents are not touched, so the caller may write the block at the same time. Joins on destruction.
class TBackgroundPrefault {
  public:
    TBackgroundPrefault(void* block, size_t bytes);
    TBackgroundPrefault(const TBackgroundPrefault&) = delete;
    TBackgroundPrefault& operator=(const TBackgroundPrefault&) = delete;

  private:
    std::jthread FThread;
};

} // namespace lumora
