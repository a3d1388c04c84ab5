#include "cli/JsonLinesReport.h"

#include "cli/JsonString.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace lumora {

namespace {

std::string ReportLine(const TPictureOutcome& outcome) {
    const bool failed = !outcome.Failure.empty();
    std::string line = "{\"source\":" + JsonString(outcome.Source);
    if (!failed) line += ",\"destination\":" + JsonString(outcome.Destination);
    line += ",\"status\":";
    line += failed            ? "\"failed\",\"error\":" + JsonString(outcome.Failure)
            : outcome.Skipped ? "\"skipped\""
                              : "\"written\",\"width\":" + std::to_string(outcome.Width) +
                                    ",\"height\":" + std::to_string(outcome.Height);
    return line + ",\"milliseconds\":" + std::to_string(outcome.Milliseconds) + "}\n";
}

// Writes all of text, or returns the error number.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        text.remove_prefix(size_t(count));
    }
    // A pipe or a terminal (--report /dev/stdout) has nothing to put on a disk.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

} // namespace

TJsonLinesReport::TJsonLinesReport(const std::string& path)
    : FFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (!FFile) throw std::system_error(errno, std::generic_category());
}

bool TJsonLinesReport::Add(const TPictureOutcome& outcome) {
    if (!FError.empty()) return false;
    const std::string line = ReportLine(outcome);
    if (const int error = WriteAll(FFile.Get(), line); error != 0) {
        FError = std::strerror(error);
        // A line cut short by a full disk would not parse; the lines before it stay.
        if (::ftruncate(FFile.Get(), FCompleteSize) != 0) FError += "; its last line may be incomplete";
        return false;
    }
    FCompleteSize += off_t(line.size());
    return true;
}

} // namespace lumora
