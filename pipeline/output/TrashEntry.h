#pragma once

#include "pipeline/output/ProvisionalName.h"
#include "pipeline/output/TrashFolder.h"

#include <fcntl.h>
#include <optional>
#include <string>

namespace lumora {

// How a file is linked into the trash: linkat, or in tests a stand-in that refuses as FAT and exFAT do.
using TLinkAt = int (*)(int fromFolderFd, const char* from, int toFolderFd, const char* to, int flags);

// The Trash's entry for a file about to be replaced, made while the file itself stays where it is, so its
// path never lacks a complete file: the NAME.trashinfo first, written and synced, then the file linked into
// files/ (copied and synced where the trash's file system has no links or is another one). A name the
// trash already holds gets a number (photo.2.jpg). Until Keep, the entry goes again with the object, and a
// signal that ends the program meanwhile takes it out too.
class TTrashEntry {
  public:
    // The file is name in the folder folderFd; path names it in messages. Throws ELumoraError ("Cannot put
    // '<path>' in the Trash: <reason>; the original was kept") when no trash takes it.
    TTrashEntry(int folderFd, const std::string& name, const std::string& path, TLinkAt linkAt = ::linkat);
    TTrashEntry(const TTrashEntry&) = delete;
    TTrashEntry& operator=(const TTrashEntry&) = delete;

    // Where the file lies in the Trash.
    std::string Path() const;
    // Takes the entry off the signal cleanup's list before the file is replaced; false when a signal came
    // first and took the entry out, so the file must stay as it is.
    bool Unlist();
    // The file was replaced: the entry stays.
    void Keep();

  private:
    bool ReserveInfo(const std::string& entry, const std::string& text);
    bool PutFile(int folderFd, const std::string& name, const std::string& entry, TLinkAt linkAt);
    bool CopyFile(int folderFd, const std::string& name, const std::string& entry);

    TTrashFolder FTrash;
    // Declared in the order they are made: the file leaves the trash before its info.
    std::optional<TProvisionalName> FInfo;
    std::optional<TProvisionalName> FFile;
};

} // namespace lumora
