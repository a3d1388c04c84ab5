#pragma once

#include <QStringList>

namespace lumora {

// The loaded picture paths in the order received; duplicates allowed. Replaced whole on the user-interface
// thread only while no worker runs, so workers may read it without a lock.
class TFileList {
  public:
    // Keeps the paths that name an existing file, in the given order; a folder stands for the pictures
    // directly in it, as PicturesInFolder takes them (lumora-batch takes a folder alike).
    void ReplaceWithExistingFiles(const QStringList& paths);
    void Clear() { FPaths.clear(); }

    int Count() const { return int(FPaths.size()); }
    bool Empty() const { return FPaths.isEmpty(); }
    const QString& operator[](int index) const { return FPaths.at(index); }
    // The path at index; empty outside the list.
    QString PathAt(int index) const { return index >= 0 && index < Count() ? FPaths[index] : QString(); }
    // Position of the first entry equal to path with letter case ignored, or -1.
    int IndexOf(const QString& path) const;

  private:
    QStringList FPaths;
};

} // namespace lumora
