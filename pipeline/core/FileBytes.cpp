#include "pipeline/core/FileBytes.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/core/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

// No picture format stores a pixel in more than 8 bytes; anything larger than that cannot be a picture
// within the pixel limit, and reading it would only waste memory.
uint64_t MaxPictureFileBytes() {
    return MaxPicturePixels() * 8 + 1024 * 1024;
}

std::string SystemErrorText(int code) {
    return std::strerror(code);
}

} // namespace

TFileBytes ReadFileBytes(const std::string& path, TFileStamp* stamp) {
    // Non-blocking, so that a named pipe given in place of a picture fails below instead of waiting for a
    // writer; a regular file is then read the ordinary way.
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw ELumoraError("Cannot open file '" + path + "': " + SystemErrorText(errno));
    const auto readError = [&](const std::string& reason) {
        return ELumoraError("Cannot read file '" + path + "': " + reason);
    };
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) throw readError(SystemErrorText(errno));
    if (S_ISDIR(info.st_mode)) throw readError("it is a folder");
    if (!S_ISREG(info.st_mode)) throw readError("it is not a regular file");
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw readError(SystemErrorText(errno));
    if (uint64_t(info.st_size) > MaxPictureFileBytes())
        throw readError("its " + std::to_string(info.st_size) +
                        " bytes are more than any picture within the picture size limit needs");

    TFileBytes bytes(size_t(info.st_size)); // not cleared: every byte is read over, or the read fails
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw readError(SystemErrorText(errno));
        if (got == 0) break;
        done += size_t(got);
    }
    // A file that shrank, grew or was written to meanwhile gives bytes that belong to no version of it.
    struct stat after {};
    if (::fstat(fd.Get(), &after) != 0) throw readError(SystemErrorText(errno));
    if (done != bytes.size() || StampOf(after) != StampOf(info))
        throw readError("it changed while it was read");
    if (stamp) *stamp = StampOf(info);
    return bytes;
}

std::string ExtractFileExt(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string AsciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

} // namespace lumora
