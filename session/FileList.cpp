#include "session/FileList.h"

#include "session/FolderPictures.h"

#include <QFile>
#include <QFileInfo>
#include <system_error>

namespace lumora {

namespace {

// A folder the window cannot read shows nothing of it, as an empty one would.
QStringList PicturesIn(const QString& folder) {
    QStringList pictures;
    try {
        for (const std::string& picture : PicturesInFolder(QFile::encodeName(folder).toStdString()))
            pictures.append(QFile::decodeName(QByteArray::fromStdString(picture)));
    } catch (const std::system_error&) {
    }
    return pictures;
}

} // namespace

void TFileList::ReplaceWithExistingFiles(const QStringList& paths) {
    FPaths.clear();
    for (const QString& path : paths) {
        const QFileInfo entry(path);
        if (entry.isFile()) FPaths.append(path);
        if (entry.isDir()) FPaths.append(PicturesIn(path));
    }
}

int TFileList::IndexOf(const QString& path) const {
    for (int i = 0; i < FPaths.size(); ++i)
        if (FPaths[i].compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace lumora
