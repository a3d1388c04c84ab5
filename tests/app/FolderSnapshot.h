#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>

namespace lumora::test {

// Every file under a folder, hidden ones included, with a checksum of its bytes: what a test compares to
// see which files a run changed.
using TFolderSnapshot = QMap<QString, QByteArray>;

inline QByteArray Checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

inline TFolderSnapshot Snapshot(const QString& folder) {
    TFolderSnapshot files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files.insert(path, Checksum(path));
    }
    return files;
}

// The files that are new, changed or gone between two snapshots.
inline QSet<QString> ChangedFiles(const TFolderSnapshot& before, const TFolderSnapshot& after) {
    QSet<QString> changed;
    for (auto file = after.begin(); file != after.end(); ++file)
        if (before.value(file.key()) != file.value()) changed.insert(file.key());
    for (auto file = before.begin(); file != before.end(); ++file)
        if (!after.contains(file.key())) changed.insert(file.key());
    return changed;
}

} // namespace lumora::test
