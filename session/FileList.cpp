/*
 * Sorts the given paths into the list itself and, by reason, what was left out. A file named
 * directly is taken whatever its extension, while a folder is expanded through FilesInFolder,
 * which does judge by extension. Both results are cleared first, so LeftOut describes the latest
 * replace alone.
 */
#include "session/FileList.h"

#include "session/FolderPictures.h"

#include <QFile>
#include <QFileInfo>
#include <system_error>

namespace lumora {

namespace {

QStringList DecodedNames(const std::vector<std::string>& names) {
    QStringList decoded;
    decoded.reserve(qsizetype(names.size()));
    for (const std::string& name : names)
        decoded.append(QFile::decodeName(QByteArray::fromStdString(name)));
    return decoded;
}

} // namespace

void TFileList::ReplaceWithExistingFiles(const QStringList& paths) {
    FPaths.clear();
    FLeftOut = {};
    for (const QString& path : paths) {
        // QFileInfo follows links here: a link counts as what it points to, and a dangling one as
        // missing.
        const QFileInfo entry(path);
        if (entry.isFile())
            FPaths.append(path);
        else if (entry.isDir())
            TakeFolder(path);
        else if (entry.exists())
            FLeftOut.NotPictures.append(path); // a device, a pipe or a socket
        else
            FLeftOut.Missing.append(path);
    }
}

// A folder the window cannot read adds no pictures, and the reason to what was left out.
void TFileList::TakeFolder(const QString& folder) {
    TFolderFiles files;
    try {
        files = FilesInFolder(QFile::encodeName(folder).toStdString());
    } catch (const std::system_error& error) {
        FLeftOut.Unreadable.append(QString::fromLocal8Bit(error.what()));
        return;
    }
    // A folder with only other files is not empty; those files are reported as NotPictures
    // instead.
    if (files.Pictures.empty() && files.NotPictures.empty()) FLeftOut.EmptyFolders.append(folder);
    FPaths.append(DecodedNames(files.Pictures));
    FLeftOut.NotPictures.append(DecodedNames(files.NotPictures));
}

// A linear search in which the lowest index wins: with B.png at 0 and b.png at 1, either name
// gives 0.
int TFileList::IndexOf(const QString& path) const {
    for (int i = 0; i < FPaths.size(); ++i)
        if (FPaths[i].compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace lumora
