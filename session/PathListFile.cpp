#include "session/PathListFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace lumora {

std::vector<std::string> SplitFileList(std::string_view list, char separator) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t end = std::min(list.find(separator), list.size());
        if (end > 0) names.emplace_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return names;
}

std::vector<std::string> ReadFileList(int fd, char separator) {
    std::string list;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        list.append(buffer, size_t(count));
    }
    return SplitFileList(list, separator);
}

} // namespace lumora
