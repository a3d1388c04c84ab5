#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// Reads a whole regular file. Folders, missing files and files too large to be a picture fail with a
// message that says which.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The file name's extension, dot included: the text from the last "." after the last "/" (empty when none).
std::string ExtractFileExt(const std::string& path);

std::string AsciiLowerCase(std::string text);

} // namespace lumora
