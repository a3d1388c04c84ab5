#pragma once

#include <QStringList>

namespace lumora {

// What a new list left out of the paths it was given, by reason.
struct TLeftOut {
    QStringList Missing;      // paths named where nothing is
    QStringList NotPictures;  // files of the folders named, and other things named, that no reader takes
    QStringList EmptyFolders; // folders named that hold no files
    QStringList Unreadable;   // why each folder named that could not be read was not, a sentence each

    bool Empty() const {
        return Missing.isEmpty() && NotPictures.isEmpty() && EmptyFolders.isEmpty() && Unreadable.isEmpty();
    }
};

// The loaded picture paths in the order received; duplicates allowed. Replaced whole on the user-interface
// thread only while no worker runs, so workers may read it without a lock.
class TFileList {
  public:
    // Keeps the paths that name an existing file, in the given order; a folder stands for the pictures
    // directly in it, as PicturesInFolder takes them (lumora-batch takes a folder alike). What it left out
    // is kept as LeftOut until the next replace.
    void ReplaceWithExistingFiles(const QStringList& paths);
    const TLeftOut& LeftOut() const { return FLeftOut; }

    int Count() const { return int(FPaths.size()); }
    bool Empty() const { return FPaths.isEmpty(); }
    const QString& operator[](int index) const { return FPaths.at(index); }
    // The path at index; empty outside the list.
    QString PathAt(int index) const { return index >= 0 && index < Count() ? FPaths[index] : QString(); }
    // Position of the first entry equal to path with letter case ignored, or -1.
    int IndexOf(const QString& path) const;

  private:
    void TakeFolder(const QString& folder);

    QStringList FPaths;
    TLeftOut FLeftOut;
};

} // namespace lumora
