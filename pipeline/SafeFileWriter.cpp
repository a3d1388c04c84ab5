/*
 * Replaces a file in one step: the bytes go to a temporary file in the destination's folder, which
 * gets its permissions, is flushed to disk and closed before it is renamed over the destination. A
 * failing step throws ELumoraError with the destination's path, and the guard object then deletes
 * the leftover.
 */
#include "pipeline/SafeFileWriter.h"

#include "pipeline/LumoraError.h"
#include "pipeline/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& path, int code) {
    throw ELumoraError("Cannot write file '" + path + "': " + std::strerror(code));
}

// Removes the temporary file unless it was renamed into place.
class TTemporaryFile {
  public:
    explicit TTemporaryFile(std::string path) : FPath(std::move(path)) {}
    ~TTemporaryFile() {
        if (!FPath.empty()) ::unlink(FPath.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    const std::string& Path() const { return FPath; }
    void Release() { FPath.clear(); }

  private:
    std::string FPath;
};

// The mode a new file would get from open(): 0666 less the umask. umask can only be read by setting it,
// so it is read once, before any worker writes files.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 this gives 0644.
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// write may take fewer bytes than asked, so each round goes on from done; a call interrupted by a
// signal is repeated.
void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) ThrowWriteError(path, errno);
        done += size_t(written);
    }
}

} // namespace

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "a/b.jpg" gives "a/.b.jpg.lumora-XXXXXX"; rename can't move a file to another file system,
    // so the folder must be the same.
    std::string pattern = folder + "." + name + ".lumora-XXXXXX";

    TUniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) ThrowWriteError(path, errno);
    // mkostemp has put the name it created into pattern, so the path is copied only now.
    TTemporaryFile temporary(pattern);

    struct stat existing {};
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
    // mkostemp creates the file with mode 0600, so the mode must be set here.
    if (::fchmod(fd.Get(), mode) != 0) ThrowWriteError(path, errno);
    WriteAll(fd.Get(), bytes, path);
    // Without this, a crash after the rename could leave the new name on incomplete data.
    if (::fsync(fd.Get()) != 0) ThrowWriteError(path, errno);
    if (!fd.Close()) ThrowWriteError(path, errno);
    if (::rename(temporary.Path().c_str(), path.c_str()) != 0) ThrowWriteError(path, errno);
    // The temporary name is gone; an empty path keeps the destructor from unlinking it.
    temporary.Release();
}

void CreateFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    std::error_code ignored;
    std::filesystem::create_directories(path.substr(0, slash), ignored);
}

} // namespace lumora
