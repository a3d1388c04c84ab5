#include "cli/BatchReporter.h"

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
    FOut << "[" << index + 1 << "/" << count << "] " << FileNamePart(path) << std::flush;
    FProgressShown = true;
}

void TBatchReporter::Written(const std::string& source, const std::string& destination) {
    ++FWritten;
    if (FStyle == TStyle::Quiet) return;
    ClearProgressLine();
    FOut << source << '\t' << destination << std::endl;
}

void TBatchReporter::Failed(const std::string& source, const std::string& reason) {
    ++FFailed;
    ClearProgressLine();
    FErr << "lumora-batch: " << source << ": " << reason << std::endl;
}

void TBatchReporter::Finish() {
    ClearProgressLine();
    if (FStyle != TStyle::Terminal) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds);
    FOut << Plural(FWritten, "picture") << " written, " << FFailed << " failed, in " << elapsed << std::endl;
}

} // namespace lumora
