/*
 * Works on the text of the source path alone: the extension is cut off, the rest is split at its
 * last slash into folder and name, and the pieces are joined again with ".jpg" at the end.
 */
#include "pipeline/output/DestFileName.h"

#include "pipeline/core/FileBytes.h"

namespace lumora {

namespace {

// Joins with exactly one "/" where two pieces meet; an empty folder adds no separator.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const bool folderEnds = folder.back() == '/';
    const bool nameStarts = !name.empty() && name.front() == '/';
    if (folderEnds && nameStarts) return folder + name.substr(1);
    if (folderEnds || nameStarts) return folder + name;
    return folder + "/" + name;
}

} // namespace

std::string GetDestFileName(const std::string& sourcePath, const TJobOptions& options) {
    if (options.Output == TOutputMode::ReplaceOriginal) return sourcePath;

    const std::string stem = sourcePath.substr(0, sourcePath.size() - ExtractFileExt(sourcePath).size());
    const size_t slash = stem.rfind('/');
    // Stays empty for a bare file name when no output folder is given, which leaves the copy's
    // path relative too.
    std::string folder;
    std::string name = stem;
    if (slash != std::string::npos) {
        folder = slash == 0 ? std::string("/") : stem.substr(0, slash); // a file in the root keeps "/"
        name = stem.substr(slash + 1);
    }
    if (!options.OutputFolder.empty()) folder = options.OutputFolder;

    if (options.Naming == TCopyNaming::OtherName)
        return JoinPath(folder, options.Prefix + name + options.Postfix + ".jpg");
    // With "/out" and an empty PlaceFolderName the inner join gives "/out/", and the outer one
    // adds no second slash: "/out/b.jpg".
    return JoinPath(JoinPath(folder, options.PlaceFolderName), name + ".jpg");
}

} // namespace lumora
