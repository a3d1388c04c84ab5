/*
 * Reads a list of file names from a descriptor to its end, then splits it at the separator and
 * drops empty names. Newline lists get extra handling: one trailing carriage return is removed,
 * and a NUL byte is an error. With another separator the names keep their bytes unchanged.
 */
#include "session/PathListFile.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <unistd.h>

namespace lumora {

ENulInListLine::ENulInListLine(size_t line)
    : std::runtime_error("line " + std::to_string(line) + " holds a NUL byte") {}

std::vector<std::string> SplitFileList(std::string_view list, char separator) {
    std::vector<std::string> names;
    // Empty names are counted too, so the number in an error matches the line in the text.
    for (size_t line = 1; !list.empty(); ++line) {
        // Without a further separator find gives npos, which becomes the length of the rest, so
        // the last name needs no terminator.
        const size_t end = std::min(list.find(separator), list.size());
        std::string_view name = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (separator == '\n') {
            if (name.find('\0') != std::string_view::npos) throw ENulInListLine(line);
            if (name.ends_with('\r')) name.remove_suffix(1);
        }
        if (!name.empty()) names.emplace_back(name);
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
