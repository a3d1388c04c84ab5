#include "pipeline/output/LeftoverTemporaryFiles.h"

#include "pipeline/core/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

constexpr std::string_view kMark = ".lumora-";
constexpr size_t kRandomLength = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsLetterOrDigit(char c) {
    return kLetters.find(c) != std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file that the program that held it never finished; a flock that fails for any other reason than being
// held (a file system without locks) keeps the file, as the writer then goes on without a hold.
void RemoveIfLeftover(int folderFd, const std::string& name) {
    const TUniqueFd file(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) return;
    struct stat opened {
    }, named{};
    if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) return;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
    // Held now, the name must still lead to the file looked at: it may have been renamed into place
    // meanwhile.
    if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named))
        return;
    ::unlinkat(folderFd, name.c_str(), 0);
}

// A folder as it lives: its inode with its birth time, so a new folder that reuses the inode of a removed
// one is a folder of its own. Without a birth time the inode alone serves.
using TFolderKey = std::tuple<unsigned, unsigned, uint64_t, int64_t, uint32_t>;

bool FirstLookAt(int folderFd) {
    struct statx folder {};
    if (::statx(folderFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &folder) != 0) return false;
    const bool born = folder.stx_mask & STATX_BTIME;
    const TFolderKey key{folder.stx_dev_major, folder.stx_dev_minor, folder.stx_ino,
                         born ? folder.stx_btime.tv_sec : 0, born ? folder.stx_btime.tv_nsec : 0};
    static std::mutex guard;
    static std::set<TFolderKey> seen;
    const std::lock_guard lock(guard);
    return seen.insert(key).second;
}

struct TCloseFolder {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

std::vector<std::string> TemporaryNamesIn(int folderFd) {
    const int readable = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return {};
    const std::unique_ptr<DIR, TCloseFolder> listing(::fdopendir(readable));
    if (!listing) {
        ::close(readable); // the listing owns it only once made
        return {};
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get()))
        if (IsTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    return names;
}

} // namespace

std::string TemporaryNameFor(const std::string& name) {
    static constexpr size_t kAddedLength = std::string_view(".").size() + kMark.size() + kRandomLength;
    unsigned char random[kRandomLength] = {};
    while (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
    }
    std::string temporary(1, '.');
    temporary.append(name, 0, NAME_MAX - kAddedLength).append(kMark);
    for (const unsigned char r : random)
        temporary += kLetters[r % kLetters.size()];
    return temporary;
}

bool IsTemporaryName(std::string_view name) {
    static constexpr size_t kShortest = std::string_view(".N").size() + kMark.size() + kRandomLength;
    if (name.size() < kShortest || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - kMark.size() - kRandomLength);
    if (!tail.starts_with(kMark)) return false;
    for (const char c : tail.substr(kMark.size()))
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

void HoldNamelessFile(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool HoldNamedFile(int fd, int folderFd, const std::string& name) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    // Between the file's creation and the hold, a cleanup may have taken it for a leftover and removed it.
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(held, named);
}

void RemoveLeftoverTemporaryFilesOnce(int folderFd) {
    if (!FirstLookAt(folderFd)) return;
    for (const std::string& name : TemporaryNamesIn(folderFd))
        RemoveIfLeftover(folderFd, name);
}

} // namespace lumora
