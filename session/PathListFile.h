#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// A list read as lines holds a NUL byte: most likely its names end with NUL instead (find -print0).
class ENulInListLine : public std::runtime_error {
  public:
    explicit ENulInListLine(size_t line);
};

// The file names of a list as `find -print` or `find -print0` writes it: each name ends at the separator (the
// last one may lack it). Names keep their bytes, whatever their encoding; an empty entry names no file and
// is passed over. A list of lines may come from another system: a line ends at LF or CR LF (a name that
// really ends in CR needs the NUL separator), and one that holds a NUL fails with ENulInListLine.
std::vector<std::string> SplitFileList(std::string_view list, char separator);

// Reads a list to its end from an open file descriptor (a file, a pipe or standard input) and splits it.
// Fails with std::system_error when it cannot be read, a folder included.
std::vector<std::string> ReadFileList(int fd, char separator);

} // namespace lumora
