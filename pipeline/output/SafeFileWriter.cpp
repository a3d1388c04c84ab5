#include "pipeline/output/SafeFileWriter.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/UniqueFd.h"
#include "pipeline/output/TemporaryFileCleanup.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumora {

namespace {

[[noreturn]] void ThrowWriteError(const std::string& path, int code) {
    throw ELumoraError("Cannot write file '" + path + "': " + std::strerror(code));
}

// The mode a new file would get from open(): 0666 less the umask. umask can only be read by setting it,
// so it is read once, before any worker writes files.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) ThrowWriteError(path, errno);
        done += size_t(written);
    }
}

// ".NAME.lumora-XXXXXX" with six random letters or digits: hidden, and recognisable as ours. NAME is cut
// short where the whole would pass the longest name a folder takes, so any legal destination can be written.
std::string TemporaryNameFor(const std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr size_t kLongestName = NAME_MAX;
    static constexpr size_t kAddedLength =
        std::string_view(".").size() + std::string_view(".lumora-").size() + 6;
    unsigned char random[6] = {};
    while (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
    }
    std::string temporary(1, '.');
    temporary.append(name, 0, kLongestName - kAddedLength).append(".lumora-");
    for (const unsigned char r : random)
        temporary += kLetters[r % (sizeof kLetters - 1)];
    return temporary;
}

// A name beside the destination that the file being written carries until it is renamed into place. It
// is listed for the signal cleanup before the file gets it, and removed again unless the rename took it.
class TTemporaryName {
  public:
    TTemporaryName(int folderFd, const std::string& name)
        : FFolderFd(folderFd), FName(TemporaryNameFor(name)), FRegistration(folderFd, FName) {}
    ~TTemporaryName() {
        if (FTaken) ::unlinkat(FFolderFd, FName.c_str(), 0);
    }
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;

    const char* Name() const { return FName.c_str(); }
    void Taken() { FTaken = true; }
    void Renamed() { FTaken = false; }

  private:
    int FFolderFd;
    std::string FName;
    TTemporaryFileRegistration FRegistration;
    bool FTaken = false;
};

// Gives a file a fresh temporary name through give (which returns false with errno set on failure), trying
// again with another name while the name is taken.
template <typename TGive>
void GiveTemporaryName(std::optional<TTemporaryName>& temporary, int folderFd, const std::string& name,
                       const std::string& path, TGive give) {
    for (int attempt = 0;; ++attempt) {
        temporary.emplace(folderFd, name);
        if (give(temporary->Name())) break;
        const int code = errno;
        if (code != EEXIST || attempt == 100) ThrowWriteError(path, code);
    }
    temporary->Taken();
}

// A file without a name (O_TMPFILE): should the program be killed while writing it, nothing is left.
// Closed with an error when the file system offers no such files.
TUniqueFd OpenNamelessFile(int folderFd, const std::string& path) {
    TUniqueFd fd(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowWriteError(path, errno);
    return fd;
}

// Test hook: lumora-batch's signal test sets LUMORA_TEST_WRITE_DELAY_MS so that the finished file waits
// under its temporary name long enough for a signal to arrive there. Read once; unset, it costs nothing.
void PauseBeforeRenameWhenTesting() {
    static const long delayMs = [] {
        const char* text = std::getenv("LUMORA_TEST_WRITE_DELAY_MS");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

void CheckStillTheSameFile(int folderFd, const std::string& name, const std::string& path,
                           const TFileStamp& mustStillBe) {
    struct stat status {};
    const bool present = ::fstatat(folderFd, name.c_str(), &status, 0) == 0;
    if (!present && errno != ENOENT) ThrowWriteError(path, errno);
    if (!present || StampOf(status) != mustStillBe)
        throw ELumoraError("'" + path +
                           "' was changed by another program while it was processed; the newer file was kept "
                           "and nothing was written");
}

} // namespace

void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                        const TFileStamp* mustStillBe) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const TUniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) ThrowWriteError(path, errno);

    struct stat existing {};
    const bool exists = ::fstatat(folderFd.Get(), name.c_str(), &existing, 0) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();

    std::optional<TTemporaryName> temporary;
    TUniqueFd file = OpenNamelessFile(folderFd.Get(), path);
    const bool nameless = bool(file);
    if (!nameless)
        GiveTemporaryName(temporary, folderFd.Get(), name, path, [&](const char* temporaryName) {
            file.Reset(
                ::openat(folderFd.Get(), temporaryName, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
            return bool(file);
        });
    if (::fchmod(file.Get(), mode) != 0) ThrowWriteError(path, errno);
    WriteAll(file.Get(), bytes, path);
    if (::fsync(file.Get()) != 0) ThrowWriteError(path, errno);
    // linkat cannot replace a file, so the finished file gets a temporary name first, then the rename puts
    // it in place. /proc names the open file without the privilege that AT_EMPTY_PATH needs.
    if (nameless)
        GiveTemporaryName(temporary, folderFd.Get(), name, path, [&](const char* temporaryName) {
            const std::string open = "/proc/self/fd/" + std::to_string(file.Get());
            return ::linkat(AT_FDCWD, open.c_str(), folderFd.Get(), temporaryName, AT_SYMLINK_FOLLOW) == 0;
        });
    if (!file.Close()) ThrowWriteError(path, errno);

    PauseBeforeRenameWhenTesting();
    if (mustStillBe) CheckStillTheSameFile(folderFd.Get(), name, path, *mustStillBe);
    if (::renameat(folderFd.Get(), temporary->Name(), folderFd.Get(), name.c_str()) != 0)
        ThrowWriteError(path, errno);
    temporary->Renamed();
}

void CreateFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    const std::string folder = path.substr(0, slash);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw ELumoraError("Cannot create the folder '" + folder + "' for '" + path +
                           "': " + error.message());
}

} // namespace lumora
