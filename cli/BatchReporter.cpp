#include "cli/BatchReporter.h"

#include "cli/PrintableText.h"

#include <cstdio>

namespace lumora {

namespace {

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Plural(size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

TBatchReporter::TBatchReporter(TStyle style, std::ostream& out, std::ostream& err)
    : FStyle(style), FOut(out), FErr(err), FStart(std::chrono::steady_clock::now()) {}

void TBatchReporter::ClearProgressLine() {
    if (!FProgressShown) return;
    FOut << "\r\033[K" << std::flush;
    FProgressShown = false;
}

void TBatchReporter::Starting(size_t index, size_t count, const std::string& path) {
    if (FStyle != TStyle::Terminal) return;
    ClearProgressLine();
    FOut << "[" << index + 1 << "/" << count << "] " << PrintableText(FileNamePart(path)) << std::flush;
    FProgressShown = true;
}

void TBatchReporter::Written(const std::string& source, const std::string& destination) {
    ++FWritten;
    if (FStyle == TStyle::Quiet) return;
    ClearProgressLine();
    // On a terminal a name is shown, and must not steer it; in a pipe result lines are for scripts, and the
    // names go out as the file system has them.
    if (FStyle == TStyle::Terminal)
        FOut << PrintableText(source) << '\t' << PrintableText(destination) << std::endl;
    else
        FOut << source << '\t' << destination << std::endl;
    NoticeClosedOutput();
}

void TBatchReporter::NoticeClosedOutput() {
    if (FOut || FOutputLost) return;
    // A reader that stopped listening (as "| head -1" does) does not stop the work.
    FOutputLost = true;
    FErr << "lumora-batch: standard output is closed; the pictures are still processed, but no longer listed"
         << std::endl;
}

void TBatchReporter::Failed(const std::string& source, const std::string& reason) {
    ++FFailed;
    ClearProgressLine();
    FErr << "lumora-batch: " << PrintableText(source) << ": " << PrintableText(reason) << std::endl;
}

void TBatchReporter::PassedOver(const std::string& source, const std::string& note) {
    Skipped();
    if (FStyle == TStyle::Quiet) return;
    ClearProgressLine();
    // Marked as a note: a script reading standard error must not take it for a failure.
    FErr << "lumora-batch: note: " << PrintableText(source) << ": " << PrintableText(note) << std::endl;
}

void TBatchReporter::LeftOut(const std::string& source, const std::string& what) {
    ClearProgressLine();
    FErr << "lumora-batch: warning: " << PrintableText(source) << ": " << PrintableText(what) << std::endl;
}

void TBatchReporter::RunFailed(const std::string& reason) {
    FRunFailed = true;
    ClearProgressLine();
    FErr << "lumora-batch: " << PrintableText(reason) << std::endl;
}

void TBatchReporter::Finish() {
    ClearProgressLine();
    if (FStyle != TStyle::Terminal) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds);
    FOut << Plural(FWritten, "picture") << " written, ";
    if (FSkipped > 0) FOut << FSkipped << " skipped, ";
    FOut << FFailed << " failed, in " << elapsed << std::endl;
    NoticeClosedOutput();
}

} // namespace lumora
