#include "pipeline/output/TrashFolder.h"

#include "pipeline/core/LumoraError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

[[noreturn]] void ThrowCannotUse(const std::string& folder, const std::string& reason) {
    throw ELumoraError("cannot use '" + folder + "': " + reason);
}

// The folder name in parent, made for the user alone when missing. It must be a real folder of the user's
// own: on a volume anyone can write to, another user could have put a link or a folder of theirs there.
TUniqueFd OpenOwnFolder(int parentFd, const std::string& parentPath, const std::string& name) {
    const std::string path = (std::filesystem::path(parentPath) / name).string();
    if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowCannotUse(path, std::strerror(errno));
    TUniqueFd folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) ThrowCannotUse(path, std::strerror(errno));
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0) ThrowCannotUse(path, std::strerror(errno));
    if (status.st_uid != ::geteuid()) ThrowCannotUse(path, "it belongs to another user");
    return folder;
}

TTrashFolder OpenTrashIn(int parentFd, const std::string& parentPath, const std::string& name,
                         std::string topDir) {
    const TUniqueFd trash = OpenOwnFolder(parentFd, parentPath, name);
    TTrashFolder folder;
    folder.Path = (std::filesystem::path(parentPath) / name).string();
    folder.TopDir = std::move(topDir);
    folder.Files = OpenOwnFolder(trash.Get(), folder.Path, "files");
    folder.Info = OpenOwnFolder(trash.Get(), folder.Path, "info");
    return folder;
}

// $XDG_DATA_HOME, or ~/.local/share where it is unset, empty or not absolute; empty without a home.
std::string DataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') return dataHome;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

// The device the home trash lies on, or would once made: that of its nearest folder that exists.
dev_t HomeTrashDevice(const std::string& dataHome) {
    std::filesystem::path folder = dataHome;
    struct stat status {};
    while (::stat(folder.c_str(), &status) != 0 && folder.has_relative_path())
        folder = folder.parent_path();
    return status.st_dev;
}

TTrashFolder OpenHomeTrash(const std::string& dataHome) {
    if (dataHome.empty()) throw ELumoraError("there is no home trash: neither XDG_DATA_HOME nor HOME is set");
    std::error_code error;
    std::filesystem::create_directories(dataHome, error);
    if (error) ThrowCannotUse(dataHome, error.message());
    const TUniqueFd parent(::open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) ThrowCannotUse(dataHome, std::strerror(errno));
    return OpenTrashIn(parent.Get(), dataHome, "Trash", {});
}

// The mount point of the folder's file system: its highest folder on the same device.
std::string TopDirOf(const std::string& folder, dev_t device) {
    std::filesystem::path top = folder;
    while (top.has_relative_path()) {
        struct stat parent {};
        if (::stat(top.parent_path().c_str(), &parent) != 0 || parent.st_dev != device) break;
        top = top.parent_path();
    }
    return top.string();
}

TTrashFolder OpenVolumeTrash(const std::string& topDir) {
    const TUniqueFd top(::open(topDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top) ThrowCannotUse(topDir, std::strerror(errno));
    const std::string uid = std::to_string(::geteuid());
    // The volume's shared trash, when its owner made one: a real folder with the sticky bit, so users cannot
    // take each other's folders in it.
    struct stat shared {};
    if (::fstatat(top.Get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const std::string sharedPath = (std::filesystem::path(topDir) / ".Trash").string();
        const TUniqueFd sharedFd(
            ::openat(top.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        try {
            if (sharedFd) return OpenTrashIn(sharedFd.Get(), sharedPath, uid, topDir);
        } catch (const ELumoraError&) {
            // a trash of the user's own beside it serves instead
        }
    }
    return OpenTrashIn(top.Get(), topDir, ".Trash-" + uid, topDir);
}

} // namespace

TTrashFolder OpenTrashFor(const std::string& folder, dev_t device) {
    const std::string dataHome = DataHome();
    if (dataHome.empty() || HomeTrashDevice(dataHome) != device) {
        try {
            return OpenVolumeTrash(TopDirOf(folder, device));
        } catch (const ELumoraError&) {
            // the home trash takes a copy instead
        }
    }
    return OpenHomeTrash(dataHome);
}

} // namespace lumora
