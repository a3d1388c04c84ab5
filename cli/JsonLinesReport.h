#pragma once

#include "pipeline/core/UniqueFd.h"
#include "session/BatchRunner.h"

#include <string>
#include <sys/types.h>

namespace lumora {

// The report of a batch as JSON Lines, one object per picture as the batch tells of it:
//   {"source":…,"destination":…,"status":"written","width":…,"height":…,"milliseconds":…}
// status is written, skipped or failed; a failed picture has "error" instead of a destination, and only a
// written one has a width and height. Each line goes to the file in one piece and onto the disk before the
// next, so that a run that is killed, or a machine that goes down, leaves a file of complete lines.
class TJsonLinesReport {
  public:
    // Creates the file, or empties the one there is. Fails with std::system_error.
    explicit TJsonLinesReport(const std::string& path);

    // Adds the picture's line; false when it could not be written. The file is then cut back to its complete
    // lines and nothing more is written to it; Error tells why.
    bool Add(const TPictureOutcome& outcome);
    const std::string& Error() const { return FError; }

  private:
    TUniqueFd FFile;
    off_t FCompleteSize = 0;
    std::string FError;
};

} // namespace lumora
