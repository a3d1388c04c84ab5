#include "cli/JsonLinesReport.h"

#include "cli/JsonString.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace lumora {

namespace {

// Every line begins so; an existing file is taken for an earlier report only when all its lines do.
constexpr std::string_view kLineStart = "{\"source\":\"";

std::string ReportLine(const TPictureOutcome& outcome) {
    const bool failed = !outcome.Failure.empty();
    std::string line = "{\"source\":" + JsonString(outcome.Source);
    if (!failed && !outcome.Destination.empty())
        line += ",\"destination\":" + JsonString(outcome.Destination);
    line += ",\"status\":";
    if (failed) {
        line += "\"failed\",\"error\":" + JsonString(outcome.Failure);
    } else if (outcome.Skipped) {
        line += "\"skipped\"";
        if (!outcome.Note.empty()) line += ",\"note\":" + JsonString(outcome.Note);
    } else {
        line += "\"written\",\"width\":" + std::to_string(outcome.Width) +
                ",\"height\":" + std::to_string(outcome.Height);
        if (!outcome.Trashed.empty()) line += ",\"trashed\":" + JsonString(outcome.Trashed);
        if (!outcome.MetadataLeftOut.empty()) {
            line += ",\"metadata_dropped\":[";
            for (const std::string& what : outcome.MetadataLeftOut) {
                if (line.back() != '[') line += ',';
                line += JsonString(what);
            }
            line += ']';
        }
    }
    return line + ",\"milliseconds\":" + std::to_string(outcome.Milliseconds) + "}\n";
}

// What is needed of a line to tell whether it could be one of ours: its start and its last byte.
class TLineShape {
  public:
    void Add(char byte) {
        if (FStart.size() < kLineStart.size()) FStart += byte;
        FLast = byte;
    }
    // A complete line of ours is one object; the last line, cut short by a failed write, is its beginning.
    bool IsReportLine(bool complete) const {
        if (!complete) return kLineStart.starts_with(FStart);
        return FStart == kLineStart && FLast == '}';
    }
    void Clear() { *this = {}; }

  private:
    std::string FStart;
    char FLast = 0;
};

// Writes all of text, or returns the error number.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        text.remove_prefix(size_t(count));
    }
    // A few special file systems cannot sync; what they hold is written all the same.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

} // namespace

bool IsJsonLinesReport(int fd) {
    TLineShape line;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw std::system_error(errno, std::generic_category());
        if (count == 0) return line.IsReportLine(false);
        offset += count;
        for (const char byte : std::string_view(buffer, size_t(count))) {
            if (byte != '\n') {
                line.Add(byte);
                continue;
            }
            if (!line.IsReportLine(true)) return false;
            line.Clear();
        }
    }
}

TJsonLinesReport::TJsonLinesReport(TUniqueFd file) : FFile(std::move(file)) {}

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
