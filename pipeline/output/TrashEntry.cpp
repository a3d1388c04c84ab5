#include "pipeline/output/TrashEntry.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/output/WholeWrite.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
// Numbers tried for a name the trash already holds, before the trash counts as full.
constexpr int kMostNumbers = 100000;

[[noreturn]] void Fail(const std::string& what, int code) {
    throw ELumoraError(what + ": " + std::strerror(code));
}

std::string FolderPathOf(int folderFd) {
    const std::string link = "/proc/self/fd/" + std::to_string(folderFd);
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0 || size_t(length) == target.size()) Fail("cannot find the folder of the file", errno);
    return std::string(target.data(), size_t(length));
}

dev_t DeviceOf(int folderFd) {
    struct stat status {};
    if (::fstat(folderFd, &status) != 0) Fail("cannot look at the folder of the file", errno);
    return status.st_dev;
}

// The path as a URI path: every byte but letters, digits, "-_.~" and "/" percent-encoded.
std::string PercentEncoded(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("-_.~/").find(c) != std::string_view::npos;
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The original's path as its info file names it: absolute in the home trash, relative to the top of the
// volume in a volume's own.
std::string InfoText(const std::string& original, const std::string& topDir) {
    const std::string_view named =
        topDir.empty() ? std::string_view(original)
                       : std::string_view(original).substr(topDir == "/" ? 1 : topDir.size() + 1);
    return "[Trash Info]\nPath=" + PercentEncoded(named) + "\nDeletionDate=" + LocalTimeNow() + "\n";
}

// The name in the trash: the file's own, numbered before its extension when taken, and cut short where the
// info file's name would pass the longest name a folder takes.
std::string EntryName(const std::string& name, int number) {
    static constexpr size_t kRoom = NAME_MAX - kInfoSuffix.size();
    std::string count;
    if (number > 1) count.append(".").append(std::to_string(number));
    const size_t dot = name.rfind('.');
    const bool extended = dot != std::string::npos && dot > 0 && name.size() - dot + count.size() < kRoom / 2;
    std::string stem = extended ? name.substr(0, dot) : name;
    const std::string extension = extended ? name.substr(dot) : "";
    stem.resize(std::min(stem.size(), kRoom - count.size() - extension.size()));
    return stem + count + extension;
}

// linkat's refusals where a copy still serves: no hard links on the file system (FAT, exFAT), the trash
// on another one, or the link count at its limit.
bool LinkRefused(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == EXDEV || code == EMLINK;
}

void SyncFolder(int folderFd, const std::string& path) {
    if (::fsync(folderFd) != 0 && errno != EINVAL) Fail("cannot sync '" + path + "'", errno);
}

} // namespace

TTrashEntry::TTrashEntry(int folderFd, const std::string& name, const std::string& path, TLinkAt linkAt) try {
    const std::string folder = FolderPathOf(folderFd);
    FTrash = OpenTrashFor(folder, DeviceOf(folderFd));
    const std::string text = InfoText((std::filesystem::path(folder) / name).string(), FTrash.TopDir);
    for (int number = 1;; ++number) {
        if (number > kMostNumbers)
            throw ELumoraError("'" + FTrash.Path + "' holds too many files of that name");
        const std::string entry = EntryName(name, number);
        if (!ReserveInfo(entry, text)) continue;
        if (PutFile(folderFd, name, entry, linkAt)) break;
        FInfo.reset(); // files/ held the name that info/ did not: the next number is tried for both
    }
    SyncFolder(FTrash.Info.Get(), FTrash.Path + "/info");
    SyncFolder(FTrash.Files.Get(), FTrash.Path + "/files");
} catch (const ELumoraError& error) {
    throw ELumoraError("Cannot put '" + path + "' in the Trash: " + error.what() + "; the original was kept");
}

std::string TTrashEntry::Path() const {
    return FTrash.Path + "/files/" + FFile->Name();
}

bool TTrashEntry::Unlist() {
    const bool info = FInfo->Unlist();
    const bool file = FFile->Unlist();
    return info && file;
}

void TTrashEntry::Keep() {
    FInfo->Keep();
    FFile->Keep();
}

// Creates the entry's info file, which reserves its name; false when the trash has that name already.
bool TTrashEntry::ReserveInfo(const std::string& entry, const std::string& text) {
    const std::string name = entry + std::string(kInfoSuffix);
    const std::string path = FTrash.Path + "/info/" + name;
    TUniqueFd file(::openat(FTrash.Info.Get(), name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!file && errno == EEXIST) return false;
    if (!file) Fail("cannot create '" + path + "'", errno);
    FInfo.emplace(FTrash.Info.Get(), name);
    FInfo->Made();
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!WriteWhole(file.Get(), bytes) || ::fsync(file.Get()) != 0 || !file.Close())
        Fail("cannot write '" + path + "'", errno);
    return true;
}

// Gives the file its second name in files/; false when the trash has that name already.
bool TTrashEntry::PutFile(int folderFd, const std::string& name, const std::string& entry, TLinkAt linkAt) {
    if (linkAt(folderFd, name.c_str(), FTrash.Files.Get(), entry.c_str(), 0) == 0) {
        FFile.emplace(FTrash.Files.Get(), entry);
        FFile->Made();
        return true;
    }
    if (errno == EEXIST) return false;
    if (!LinkRefused(errno)) Fail("cannot link it into '" + FTrash.Path + "/files'", errno);
    return CopyFile(folderFd, name, entry);
}

bool TTrashEntry::CopyFile(int folderFd, const std::string& name, const std::string& entry) {
    const std::string copyPath = FTrash.Path + "/files/" + entry;
    const TUniqueFd source(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source && errno == ELOOP) throw ELumoraError("a symbolic link cannot be copied into the Trash");
    if (!source) Fail("cannot read it", errno);
    struct stat status {};
    if (::fstat(source.Get(), &status) != 0) Fail("cannot read it", errno);
    if (!S_ISREG(status.st_mode)) throw ELumoraError("it is not a regular file");

    TUniqueFd copy(
        ::openat(FTrash.Files.Get(), entry.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!copy && errno == EEXIST) return false;
    if (!copy) Fail("cannot create '" + copyPath + "'", errno);
    FFile.emplace(FTrash.Files.Get(), entry);
    FFile->Made();
    std::vector<uint8_t> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail("cannot read it", errno);
        if (got == 0) break;
        if (!WriteWhole(copy.Get(), std::span(buffer.data(), size_t(got))))
            Fail("cannot write '" + copyPath + "'", errno);
    }
    // Restored, the copy should look like the original; a file system that keeps no modes may refuse that.
    ::fchmod(copy.Get(), status.st_mode & 07777);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(copy.Get(), times);
    if (::fsync(copy.Get()) != 0 || !copy.Close()) Fail("cannot write '" + copyPath + "'", errno);
    return true;
}

} // namespace lumora
