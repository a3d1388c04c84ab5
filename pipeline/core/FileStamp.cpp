/*
 * Makes file stamps from stat results, taken by path or from an open file, and compares them field
 * by field.
 */
#include "pipeline/core/FileStamp.h"

#include "pipeline/core/LumoraError.h"

#include <cerrno>
#include <cstring>

namespace lumora {

bool TFileStamp::operator==(const TFileStamp& other) const {
    // Nanoseconds count too, so a rewrite of equal size within the same second shows where the
    // file system records finer times.
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}

TFileStamp StampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

TFileStamp StampOfFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw ELumoraError("Cannot open file '" + path + "': " + std::strerror(errno));
    return StampOf(status);
}

} // namespace lumora
