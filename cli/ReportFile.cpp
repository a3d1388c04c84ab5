/*
 * Opens the file a batch report will go to, and throws rather than harm a file that is something
 * else. The path is checked first by name, against its kind and against the batch's lists,
 * pictures and destinations; then it is opened and the descriptor is checked again, as the name
 * may have changed hands in between. An existing file is emptied only after its content has been
 * read and found to be an earlier report.
 */
#include "cli/ReportFile.h"

#include "cli/JsonLinesReport.h"
#include "pipeline/output/FileIdentity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lumora {

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw std::runtime_error("--report '" + path + "' " + why);
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw std::runtime_error("cannot write the report '" + path + "': " + std::strerror(error));
}

// Call only for a mode that is not a regular file; whatever is none of the first three is called a
// device.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// Refuses the report when it is one of the batch's files, by any path to it.
void RefuseBatchFile(const std::string& path, const TBatchFiles& files) {
    // An index holding just the report, so that each file of the batch is looked up against it by
    // identity rather than by spelling.
    TFileIndex report;
    report.Add(TFileIdentity(path), 0);
    const auto is = [&](const std::string& other) { return report.Find(TFileIdentity(other)).has_value(); };
    const std::string giveItsOwn = ": give the report a name of its own";
    for (const std::string& list : files.Lists) {
        // With standard input redirected from a file, /dev/stdin leads to that file, so the report
        // cannot empty the list being read.
        const bool standardInput = list == "-";
        if (is(standardInput ? "/dev/stdin" : list))
            Refuse(path, (standardInput ? "is the list of pictures read from standard input"
                                        : "is the list of pictures '" + list + "'") +
                             giveItsOwn);
    }
    for (size_t i = 0; i < files.Pictures.size(); ++i) {
        if (is(files.Pictures[i]))
            Refuse(path, "is the picture '" + files.Pictures[i] + "' of the list" + giveItsOwn);
        const std::string& destination = files.Destinations[i].Path;
        if (!destination.empty() && is(destination))
            Refuse(path, "is where the result of '" + files.Pictures[i] + "' goes" + giveItsOwn);
    }
}

} // namespace

TUniqueFd OpenReportFile(const std::string& path, const TBatchFiles& files) {
    struct stat found {};
    const bool exists = ::stat(path.c_str(), &found) == 0;
    if (!exists && errno != ENOENT) CannotWrite(path, errno);
    if (exists && !S_ISREG(found.st_mode))
        Refuse(path, "is " + KindOf(found.st_mode) + ", not a regular file");
    // stat follows links and says ENOENT for a dangling one, while lstat finds the link itself.
    struct stat entry {};
    if (!exists && ::lstat(path.c_str(), &entry) == 0)
        Refuse(path, "is a symbolic link to a file that is not there");
    // Done before the open, so that a refused name does not leave a new empty file behind.
    RefuseBatchFile(path, files);

    // An existing file is opened as it is, to be read first; a new one only where nothing has come meanwhile.
    // Neither waits, should a FIFO have taken the name after all.
    const int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    TUniqueFd file(exists ? ::open(path.c_str(), flags)
                          : ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
    if (!file) CannotWrite(path, errno);
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) CannotWrite(path, errno);
    // The checks above hold only for the file stat found, so the opened one must have the same
    // device and inode.
    if (exists && (opened.st_dev != found.st_dev || opened.st_ino != found.st_ino))
        Refuse(path, "was replaced by another file while it was checked");
    if (!S_ISREG(opened.st_mode)) Refuse(path, "is " + KindOf(opened.st_mode) + ", not a regular file");
    try {
        // This refusal is a plain std::runtime_error, which the handler below does not catch, so
        // its message arrives unchanged.
        if (!IsJsonLinesReport(file.Get()))
            Refuse(path,
                   "is a file that is not a report of lumora-batch; it is kept: remove it or name another "
                   "file");
    } catch (const std::system_error& error) {
        CannotWrite(path, error.code().value());
    }
    // Only now is an earlier report emptied.
    if (::ftruncate(file.Get(), 0) != 0) CannotWrite(path, errno);
    // The check reads with pread, which leaves the file offset at 0, so the report's first line is
    // written at the start.
    return file;
}

} // namespace lumora
