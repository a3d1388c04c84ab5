#pragma once

#include "pipeline/core/FileStamp.h"
#include "pipeline/core/LargePages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// A whole file's bytes, in large pages when it is large.
using TFileBytes = std::vector<uint8_t, TLargePageAllocator<uint8_t>>;

// Reads a whole regular file. Folders, named pipes and other special files, missing files, files too large
// to be a picture and files that change while they are read fail with a message that says which. Opening
// never waits, not even on a named pipe. When stamp is given it receives the stamp of exactly the bytes read.
TFileBytes ReadFileBytes(const std::string& path, TFileStamp* stamp = nullptr);

// The file name's extension, dot included: the text from the last "." after the last "/" (empty when none).
std::string ExtractFileExt(const std::string& path);

std::string AsciiLowerCase(std::string text);

} // namespace lumora
