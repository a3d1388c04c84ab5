/*
 * Judges by modification times, following links, whether one file is at least as new as another.
 */
#include "session/UpToDateResult.h"

#include <sys/stat.h>
#include <tuple>

namespace lumora {

bool IsUpToDateResult(const std::string& destination, const std::string& source) {
    struct stat result {
    }, picture{};
    if (::stat(destination.c_str(), &result) != 0 || ::stat(source.c_str(), &picture) != 0) return false;
    const auto changed = [](const struct stat& file) {
        return std::tuple(file.st_mtim.tv_sec, file.st_mtim.tv_nsec);
    };
    // Seconds decide and nanoseconds break a tie: (5, 200) passes against (5, 100), and so do
    // equal times.
    return S_ISREG(result.st_mode) && changed(result) >= changed(picture);
}

} // namespace lumora
