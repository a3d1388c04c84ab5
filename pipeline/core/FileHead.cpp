#include "pipeline/core/FileHead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

// Non-blocking, so that a named pipe given in place of a picture cannot stall the open; only regular files
// are read.
TFileHead::TFileHead(const std::string& path) : FFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat status {};
    FAtEnd = !FFd || ::fstat(FFd.Get(), &status) != 0 || !S_ISREG(status.st_mode);
}

std::span<const uint8_t> TFileHead::Head(size_t byteCount) {
    while (!FAtEnd && FHead.size() < byteCount) {
        const size_t done = FHead.size();
        FHead.resize(byteCount);
        const ssize_t got = ::read(FFd.Get(), FHead.data() + done, byteCount - done);
        if (got < 0 && errno == EINTR) {
            FHead.resize(done);
            continue;
        }
        FHead.resize(done + size_t(got > 0 ? got : 0));
        FAtEnd = got <= 0;
    }
    return std::span<const uint8_t>(FHead).first(std::min(byteCount, FHead.size()));
}

} // namespace lumora
