/*
 * Gives each path two keys, its resolved text and its device and inode, and indexes positions
 * under both, so a match on either one finds the file.
 */
#include "pipeline/output/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>

namespace lumora {

TFileIdentity::TFileIdentity(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Accepts a path whose last parts do not exist yet, as a destination's may not.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    ResolvedPath = error ? absolute.lexically_normal().string() : resolved.string();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) Node.emplace(info.st_dev, info.st_ino);
}

std::optional<size_t> TFileIndex::Find(const TFileIdentity& file) const {
    if (const auto found = FByPath.find(file.ResolvedPath); found != FByPath.end()) return found->second;
    if (file.Node)
        if (const auto found = FByNode.find(*file.Node); found != FByNode.end()) return found->second;
    return std::nullopt;
}

void TFileIndex::Add(const TFileIdentity& file, size_t position) {
    // emplace leaves an existing entry alone, so a duplicate keeps the first position.
    FByPath.emplace(file.ResolvedPath, position);
    if (file.Node) FByNode.emplace(*file.Node, position);
}

} // namespace lumora
