/*
 * Asks statx for a file's birth and modification times and turns the first one available, birth
 * first, into a system clock time.
 */
#include "pipeline/core/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace lumora {

namespace {

std::chrono::system_clock::time_point TimePointOf(const struct statx_timestamp& stamp) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

} // namespace

std::optional<std::chrono::system_clock::time_point> GetFileCreationTime(const std::string& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) return std::nullopt;
    // A successful call may still lack a birth time; stx_mask tells which fields were filled in.
    if (status.stx_mask & STATX_BTIME) return TimePointOf(status.stx_btime);
    if (status.stx_mask & STATX_MTIME) return TimePointOf(status.stx_mtime);
    return std::nullopt;
}

} // namespace lumora
