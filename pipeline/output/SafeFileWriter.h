#pragma once

#include "pipeline/core/FileStamp.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// Writes the bytes to a new file beside the destination and renames it over the destination, so a failure
// leaves neither a partial file nor a damaged original. An existing file keeps its permissions. The new file
// has no name while it is written where the file system allows it, and otherwise, like its short-lived name
// before the rename, is removed by the cleanup that InstallTemporaryFileCleanup sets up.
// With mustStillBe, the destination must still be that version of the file just before it is replaced;
// otherwise the newer file is kept and nothing is written.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes,
                        const TFileStamp* mustStillBe = nullptr);

// Creates the folder part of the path (up to its last "/") with every missing parent; throws ELumoraError
// naming the folder when it cannot be made.
void CreateFolderOf(const std::string& path);

} // namespace lumora
