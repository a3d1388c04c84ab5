/*
 * Walks a folder and sorts its regular files into pictures and others, by whether a decoder takes
 * the extension. TFolderWalker reads one folder at a time with ReadFolder, appends its sorted
 * files to the shared result and then, if asked, recurses into the subfolders. The device and
 * inode numbers already met stop loops. An unreadable folder throws out of the whole walk, so no
 * partial result is returned.
 */
#include "session/FolderPictures.h"

#include "pipeline/formats/PictureReader.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace lumora {

namespace fs = std::filesystem;

namespace {

struct TFolderEntries {
    std::vector<fs::path> Pictures;
    std::vector<fs::path> NotPictures;
    std::vector<fs::path> Subfolders;
};

bool IsHidden(const std::string& name) {
    return name.starts_with('.');
}

bool HasPictureExtension(const std::string& name) {
    // The extension is what follows the last dot: a.tar.png asks for png, and a name without a dot
    // is no picture.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && HasPictureDecoder(name.substr(dot + 1));
}

// By name with letter case ignored, as a file manager shows a folder; names that differ only in case, or
// not at all once decoded, keep the order of their bytes.
void SortByName(std::vector<fs::path>& paths) {
    std::vector<std::pair<QString, fs::path>> keyed;
    keyed.reserve(paths.size());
    // std::move only casts here, so the name is decoded before the new pair takes the path over.
    for (fs::path& path : paths)
        keyed.emplace_back(QFile::decodeName(QByteArray::fromStdString(path.filename().native())),
                           std::move(path));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int order = QString::compare(a.first, b.first, Qt::CaseInsensitive);
        // The byte comparison settles ties: A.png and a.png compare equal above, and A.png comes
        // first because its byte 0x41 is below 0x61.
        return order != 0 ? order < 0 : a.second.native() < b.second.native();
    });
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = std::move(keyed[i].second);
}

TFolderEntries ReadFolder(const fs::path& folder) {
    TFolderEntries found;
    std::error_code error;
    // The error_code overloads keep the iteration from throwing; an error ends the loop and is
    // thrown after it, together with the folder's name.
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (IsHidden(name)) continue;
        // An entry gone or unreadable since the folder was listed is no picture and no subfolder.
        std::error_code gone;
        // Follows links, so a link to a regular file is sorted like the file itself.
        if (entry->is_regular_file(gone)) {
            (HasPictureExtension(name) ? found.Pictures : found.NotPictures).push_back(entry->path());
        } else if (entry->is_directory(gone) && !entry->is_symlink(gone)) {
            found.Subfolders.push_back(entry->path());
        }
    }
    if (error) throw std::system_error(error, "cannot read the folder '" + folder.native() + "'");
    SortByName(found.Pictures);
    SortByName(found.NotPictures);
    SortByName(found.Subfolders);
    return found;
}

class TFolderWalker {
  public:
    explicit TFolderWalker(const TFolderWalk& walk) : FWalk(walk) {}

    void Take(const fs::path& folder) {
        // A bind mount can hold a folder inside itself; each folder is walked once.
        struct stat info {};
        // A folder whose stat fails is not skipped here; it is left to ReadFolder to report why it
        // cannot be read.
        if (::stat(folder.c_str(), &info) == 0 && !FSeen.emplace(info.st_dev, info.st_ino).second) return;
        const TFolderEntries entries = ReadFolder(folder);
        for (const fs::path& picture : entries.Pictures)
            FFound.Pictures.push_back(picture.native());
        for (const fs::path& other : entries.NotPictures)
            FFound.NotPictures.push_back(other.native());
        if (!FWalk.Subfolders) return;
        // Compared with the last path component alone, so the name is left out at every depth, but
        // not when it is the folder the walk starts from.
        for (const fs::path& subfolder : entries.Subfolders)
            if (subfolder.filename().native() != FWalk.LeftOutName) Take(subfolder);
    }

    // Callable only on an rvalue, because it empties the walker.
    TFolderFiles Found() && { return std::move(FFound); }

  private:
    // Held by reference, so the walk must outlive the walker, as the parameter of FilesInFolder
    // does.
    const TFolderWalk& FWalk;
    std::set<std::pair<dev_t, ino_t>> FSeen;
    TFolderFiles FFound;
};

} // namespace

TFolderFiles FilesInFolder(const std::string& folder, const TFolderWalk& walk) {
    TFolderWalker walker(walk);
    walker.Take(folder);
    return std::move(walker).Found();
}

std::vector<std::string> PicturesInFolder(const std::string& folder, const TFolderWalk& walk) {
    return FilesInFolder(folder, walk).Pictures;
}

} // namespace lumora
