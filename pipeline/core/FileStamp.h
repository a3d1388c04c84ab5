#pragma once

#include <ctime>
#include <string>
#include <sys/stat.h>

namespace lumora {

// What tells one version of a file from another without reading it again: the same device and inode mean
// the same file, the same size and modification time mean it was not written since.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {};

    bool operator==(const TFileStamp& other) const;
};

TFileStamp StampOf(const struct stat& status);

// The stamp of the file at path, symbolic links followed; a file that cannot be looked at fails with
// "Cannot open file '...': <reason>".
TFileStamp StampOfFile(const std::string& path);

} // namespace lumora
