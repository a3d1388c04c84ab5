#include "session/FileList.h"

#include "pipeline/formats/PictureReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora {

namespace {

// The files directly in a folder whose extension a reader takes, sorted by name.
QStringList PicturesIn(const QString& folder) {
    QStringList pictures;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        if (HasPictureDecoder(QFile::encodeName(entry.suffix()).toStdString()))
            pictures.append(entry.filePath());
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
