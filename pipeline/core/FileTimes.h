#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace lumora {

// When the file was created: its birth time where the file system records one, else its last
// modification. Nothing when the file cannot be found.
std::optional<std::chrono::system_clock::time_point> GetFileCreationTime(const std::string& path);

} // namespace lumora
