#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace lumora {

// What lumora-batch tells its user. On a terminal a progress line shows the picture at work and a summary
// ends the run; in a pipe standard output carries only the result lines, one per picture written.
class TBatchReporter {
  public:
    enum class TStyle { Terminal, Pipe, Quiet };

    TBatchReporter(TStyle style, std::ostream& out, std::ostream& err);

    void Starting(size_t index, size_t count, const std::string& path);
    void Written(const std::string& source, const std::string& destination);
    void Failed(const std::string& source, const std::string& reason);
    // A picture whose result was up to date: counted, not listed, as nothing was written.
    void Skipped() { ++FSkipped; }
    // A picture passed over for another reason: counted as skipped, and the reason told unless quiet.
    void PassedOver(const std::string& source, const std::string& note);
    // Something of a written picture's source that its result could not carry: told even when quiet, as a
    // warning, since the result holds less than its source.
    void LeftOut(const std::string& source, const std::string& what);
    // A fault of the run beside the pictures, such as a report that cannot be written: the run fails.
    void RunFailed(const std::string& reason);
    void Finish();

    size_t WrittenCount() const { return FWritten; }
    bool Succeeded() const { return FFailed == 0 && !FRunFailed; }

  private:
    void ClearProgressLine();
    void NoticeClosedOutput();

    TStyle FStyle;
    std::ostream& FOut;
    std::ostream& FErr;
    bool FProgressShown = false;
    bool FOutputLost = false;
    size_t FWritten = 0;
    size_t FSkipped = 0;
    size_t FFailed = 0;
    bool FRunFailed = false;
    std::chrono::steady_clock::time_point FStart;
};

} // namespace lumora
