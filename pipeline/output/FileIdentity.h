#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <utility>

namespace lumora {

// A file as the file system knows it: its resolved path, and its device and inode when it exists.
struct TFileIdentity {
    std::string ResolvedPath;
    std::optional<std::pair<dev_t, ino_t>> Node;

    explicit TFileIdentity(const std::string& path);
};

// Files by identity, so that two paths of one file are found as one: through ".", "..", symbolic links,
// hard links, and file systems that ignore case alike.
class TFileIndex {
  public:
    // The first position added under this identity.
    std::optional<size_t> Find(const TFileIdentity& file) const;
    void Add(const TFileIdentity& file, size_t position);

  private:
    std::unordered_map<std::string, size_t> FByPath;
    std::map<std::pair<dev_t, ino_t>, size_t> FByNode;
};

} // namespace lumora
