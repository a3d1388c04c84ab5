#include "pipeline/output/SafeFileWriter.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/UniqueFd.h"
#include "pipeline/output/LeftoverTemporaryFiles.h"
#include "pipeline/output/ProvisionalName.h"
#include "pipeline/output/TrashEntry.h"
#include "pipeline/output/WholeWrite.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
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

// Gives the file a fresh temporary name through give (which returns 0 once the name leads to the file, or
// the errno of its failure), trying again with another name while the name is taken.
template <typename TGive>
void GiveTemporaryName(std::optional<TProvisionalName>& temporary, int folderFd, const std::string& name,
                       const std::string& path, TGive give) {
    for (int attempt = 0;; ++attempt) {
        temporary.emplace(folderFd, TemporaryNameFor(name));
        const int code = give(temporary->Name());
        if (code == 0) break;
        if (code != EEXIST || attempt == 100) ThrowWriteError(path, code);
    }
    temporary->Made();
}

// A file without a name (O_TMPFILE): should the program be killed while writing it, nothing is left.
// Closed with an error when the file system offers no such files.
TUniqueFd OpenNamelessFile(int folderFd, const std::string& path) {
    TUniqueFd fd(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowWriteError(path, errno);
    if (fd) HoldNamelessFile(fd.Get());
    return fd;
}

// A new file under the temporary name, held; EEXIST also where a cleanup of leftovers took the name first.
int CreateNamedFile(TUniqueFd& file, int folderFd, const std::string& temporaryName) {
    file.Reset(::openat(folderFd, temporaryName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!file) return errno;
    return HoldNamedFile(file.Get(), folderFd, temporaryName) ? 0 : EEXIST;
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

std::string WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                               const TFileStamp* mustStillBe, TReplacedFile replaced) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const TUniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) ThrowWriteError(path, errno);
    RemoveLeftoverTemporaryFilesOnce(folderFd.Get());

    struct stat existing {};
    const bool exists = ::fstatat(folderFd.Get(), name.c_str(), &existing, 0) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();

    // The file stays open, and so held, until it has been renamed into place: a file of ours that nobody
    // holds is a leftover that the next write into the folder removes.
    std::optional<TProvisionalName> temporary;
    TUniqueFd file = OpenNamelessFile(folderFd.Get(), path);
    const bool nameless = bool(file);
    if (!nameless)
        GiveTemporaryName(temporary, folderFd.Get(), name, path, [&](const std::string& temporaryName) {
            return CreateNamedFile(file, folderFd.Get(), temporaryName);
        });
    if (::fchmod(file.Get(), mode) != 0) ThrowWriteError(path, errno);
    if (!WriteWhole(file.Get(), bytes)) ThrowWriteError(path, errno);
    if (::fsync(file.Get()) != 0) ThrowWriteError(path, errno);
    // linkat cannot replace a file, so the finished file gets a temporary name first, then the rename puts
    // it in place. /proc names the open file without the privilege that AT_EMPTY_PATH needs.
    if (nameless)
        GiveTemporaryName(temporary, folderFd.Get(), name, path, [&](const std::string& temporaryName) {
            const std::string open = "/proc/self/fd/" + std::to_string(file.Get());
            const bool linked = ::linkat(AT_FDCWD, open.c_str(), folderFd.Get(), temporaryName.c_str(),
                                         AT_SYMLINK_FOLLOW) == 0;
            return linked ? 0 : errno;
        });

    PauseBeforeRenameWhenTesting();
    if (mustStillBe) CheckStillTheSameFile(folderFd.Get(), name, path, *mustStillBe);
    std::optional<TTrashEntry> trashed;
    if (replaced == TReplacedFile::Trashed && exists) trashed.emplace(folderFd.Get(), name, path);
    if (trashed && !trashed->Unlist())
        throw ELumoraError("The program is ending; '" + path + "' was kept as it was");
    if (::renameat(folderFd.Get(), temporary->Name().c_str(), folderFd.Get(), name.c_str()) != 0)
        ThrowWriteError(path, errno);
    temporary->Keep();
    if (!trashed) return {};
    trashed->Keep();
    return trashed->Path();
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
