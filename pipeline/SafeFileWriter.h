#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumora {

// Writes the bytes to a temporary file beside the destination and renames it over the destination, so a
// failure leaves neither a partial file nor a damaged original. An existing file keeps its permissions.
void WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes);

// Creates the folder part of the path (up to its last "/") with every missing parent. Failures are left to
// the file creation that follows, which reports them.
void CreateFolderOf(const std::string& path);

} // namespace lumora
