#pragma once

#include "pipeline/core/FileStamp.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// What becomes of the file that a write replaces.
enum class TReplacedFile {
    Dropped, // gone once the new file takes its name
    Trashed, // put into the desktop's Trash first, so the file manager can restore it
};

// Writes the bytes to a new file beside the destination and renames it over the destination, so a failure
// leaves neither a partial file nor a damaged original. An existing file keeps its permissions. The new file
// has no name while it is written where the file system allows it, and otherwise, like its short-lived name
// before the rename, is removed by the cleanup that InstallTemporaryFileCleanup sets up; what a killed run
// left is removed by the next write into the folder (RemoveLeftoverTemporaryFilesOnce).
// With mustStillBe, the destination must still be that version of the file just before it is replaced;
// otherwise the newer file is kept and nothing is written.
// With TReplacedFile::Trashed, an existing destination goes to the Trash before the new file takes its
// name, and a destination that cannot go there fails the write and stays as it is. Returns where the
// replaced file lies in the Trash; empty when nothing went there.
std::string WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                               const TFileStamp* mustStillBe = nullptr,
                               TReplacedFile replaced = TReplacedFile::Dropped);

// Creates the folder part of the path (up to its last "/") with every missing parent; throws ELumoraError
// naming the folder when it cannot be made.
void CreateFolderOf(const std::string& path);

} // namespace lumora
