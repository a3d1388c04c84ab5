/*
 * Pushes a buffer through write(2) until nothing is left, resuming after short writes and retrying
 * calls that a signal interrupted.
 */
#include "pipeline/output/WholeWrite.h"

#include <cerrno>
#include <unistd.h>

namespace lumora {

bool WriteWhole(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        done += size_t(written);
    }
    return true;
}

} // namespace lumora
