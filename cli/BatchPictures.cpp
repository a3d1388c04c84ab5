/*
 * Joins the pictures named as arguments with the names read from each list file, in the order
 * given; a list that cannot be read ends the whole call with an exception, so no partial list is
 * returned.
 */
#include "cli/BatchPictures.h"

#include "pipeline/core/UniqueFd.h"
#include "session/PathListFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace lumora {

namespace {

std::vector<std::string> ReadList(const std::string& path, char separator) {
    if (path == "-") return ReadFileList(STDIN_FILENO, separator);
    // Owned here, so it is closed even when reading throws; standard input above is used without
    // taking ownership.
    const TUniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) throw std::system_error(errno, std::generic_category());
    return ReadFileList(file.Get(), separator);
}

} // namespace

std::vector<std::string> BatchPictures(const TBatchCommand& command) {
    std::vector<std::string> pictures = command.Pictures;
    for (const std::string& list : command.FileLists) {
        // Only a std::system_error is reworded to name the list; other exceptions pass through
        // unchanged.
        try {
            const std::vector<std::string> listed = ReadList(list, command.ListSeparator);
            pictures.insert(pictures.end(), listed.begin(), listed.end());
        } catch (const std::system_error& error) {
            throw std::runtime_error("cannot read the list of pictures '" + list +
                                     "': " + error.code().message());
        }
    }
    return pictures;
}

} // namespace lumora
