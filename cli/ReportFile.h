#pragma once

#include "pipeline/core/UniqueFd.h"
#include "pipeline/output/DestinationRule.h"

#include <string>
#include <vector>

namespace lumora {

// The files a batch reads or writes, every shard's alike: none of them may become its report.
struct TBatchFiles {
    const std::vector<std::string>& Pictures;      // the whole list
    const std::vector<TDestination>& Destinations; // planned over the whole list
    const std::vector<std::string>& Lists;         // the lists of pictures; "-" is standard input
};

// Opens the report at path, empty, once it is known to be none of the batch's files and either a new file or
// an earlier report (see IsJsonLinesReport): any other file there is kept as it is. A path that is not a
// regular file (a folder, a FIFO, a device) is refused before it is opened, and opening never waits for a
// reader. Fails with std::runtime_error saying why.
TUniqueFd OpenReportFile(const std::string& path, const TBatchFiles& files);

} // namespace lumora
