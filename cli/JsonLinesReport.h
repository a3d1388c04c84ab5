#pragma once

#include "pipeline/core/UniqueFd.h"
#include "session/BatchRunner.h"

#include <string>
#include <sys/types.h>

namespace lumora {

// The report of a batch as JSON Lines, one object per picture as the batch tells of it:
//   {"source":…,"destination":…,"status":"written","width":…,"height":…,"trashed":…,"milliseconds":…}
// status is written, skipped or failed; a failed picture has "error" instead of a destination, and only a
// written one has a width and height, "trashed" when its original went to the Trash, and "metadata_dropped"
// (a list of sentences) when its result could not carry all of its source's metadata. A picture passed
// over for a reason other than an up-to-date result is skipped with a "note", and has a destination only
// when it has one. Each line goes to the file in one piece and onto the disk before the next, so that a run
// that is killed, or a machine that goes down, leaves a file of complete lines.
class TJsonLinesReport {
  public:
    // Writes to an empty file, open for writing, from its start.
    explicit TJsonLinesReport(TUniqueFd file);

    // Adds the picture's line; false when it could not be written. The file is then cut back to its complete
    // lines and nothing more is written to it; Error tells why.
    bool Add(const TPictureOutcome& outcome);
    const std::string& Error() const { return FError; }

  private:
    TUniqueFd FFile;
    off_t FCompleteSize = 0;
    std::string FError;
};

// Whether the open file holds nothing but lines a report could hold (an empty file does): an earlier report,
// which may be replaced. Reads it from its start; fails with std::system_error when it cannot be read.
bool IsJsonLinesReport(int fd);

} // namespace lumora
