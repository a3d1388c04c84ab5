#include "pipeline/core/ProcessorCount.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace lumora {

namespace {

int ReadProcessorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
    // A mask wider than cpu_set_t holds (over 1024 processors) is refused: count them all instead.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

int ProcessorCount() {
    static const int count = ReadProcessorCount();
    return count;
}

} // namespace lumora
