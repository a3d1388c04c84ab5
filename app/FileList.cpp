/*
 * Keeps those given paths that are existing files, in their order, and finds a path's first
 * position ignoring case, or -1.
 */
#include "app/FileList.h"

#include <QFileInfo>

namespace lumora {

void TFileList::ReplaceWithExistingFiles(const QStringList& paths) {
    FPaths.clear();
    for (const QString& path : paths)
        if (QFileInfo(path).isFile()) FPaths.append(path);
}

int TFileList::IndexOf(const QString& path) const {
    for (int i = 0; i < FPaths.size(); ++i)
        if (FPaths[i].compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace lumora
