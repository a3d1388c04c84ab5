#include "cli/BatchList.h"

#include "cli/RepeatedPictures.h"
#include "pipeline/core/UniqueFd.h"
#include "session/FolderPictures.h"
#include "session/PathListFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lumora {

namespace {

std::vector<std::string> ReadList(const std::string& path, char separator) {
    if (path == "-") return ReadFileList(STDIN_FILENO, separator);
    const TUniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) throw std::system_error(errno, std::generic_category());
    return ReadFileList(file.Get(), separator);
}

std::vector<std::string> ReadListNamed(const std::string& list, char separator) {
    const std::string cannot = "cannot read the list of pictures '" + list + "': ";
    try {
        return ReadList(list, separator);
    } catch (const std::system_error& error) {
        throw std::runtime_error(cannot + error.code().message());
    } catch (const ENulInListLine& error) {
        throw std::runtime_error(cannot + error.what() +
                                 "; a list whose names end with NUL (as find -print0 writes them) needs -0");
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies are never looked for in the subfolder they are written into.
TFolderWalk WalkOf(const TBatchCommand& command) {
    const TJobOptions& options = command.Options;
    const bool intoSubfolder =
        options.Output == TOutputMode::CreateCopy && options.Naming == TCopyNaming::Subfolder;
    return {command.Recursive, intoSubfolder ? options.PlaceFolderName : std::string()};
}

// The names in order, and which of them a folder gave rather than the user.
struct TNamedPictures {
    std::vector<std::string> Names;
    std::vector<bool> FromFolder;

    void Add(const std::vector<std::string>& names, bool fromFolder) {
        Names.insert(Names.end(), names.begin(), names.end());
        FromFolder.insert(FromFolder.end(), names.size(), fromFolder);
    }
};

// The plan passes over each copy of an earlier run found in the list. One that a folder gave is left out
// altogether: it is none of the user's pictures, and the list stays the same for every worker of a
// sharded run, whichever of them wrote their copies first.
TBatchList LeaveOutEarlierCopiesFromFolders(TNamedPictures named, std::vector<TDestination> plan) {
    TBatchList list;
    for (size_t i = 0; i < named.Names.size(); ++i) {
        if (named.FromFolder[i] && !plan[i].PassOver.empty()) continue;
        list.Pictures.push_back(std::move(named.Names[i]));
        list.Destinations.push_back(std::move(plan[i]));
    }
    return list;
}

} // namespace

TBatchList PlanBatchList(const TBatchCommand& command) {
    TNamedPictures named;
    const TFolderWalk walk = WalkOf(command);
    for (const std::string& argument : command.Pictures) {
        if (IsFolder(argument))
            named.Add(PicturesInFolder(argument, walk), true);
        else
            named.Add({argument}, false);
    }
    for (const std::string& list : command.FileLists)
        named.Add(ReadListNamed(list, command.ListSeparator), false);

    std::vector<TDestination> plan = PlanDestinations(named.Names, command.Options);
    TBatchList list = LeaveOutEarlierCopiesFromFolders(std::move(named), std::move(plan));
    PassOverRepeatedPictures(list.Pictures, list.Destinations);
    return list;
}

} // namespace lumora
