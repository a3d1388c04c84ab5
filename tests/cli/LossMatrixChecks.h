#pragma once

#include "tests/cli/LossMatrixFolder.h"
#include "tests/cli/LossMatrixPlan.h"

#include <string>
#include <vector>

namespace lumora::test {

// What went wrong in a run, one line a fault; none when the run kept to its plan.
using TFaults = std::vector<std::string>;

// Nothing in the folder changed but the written destinations, each of them now a JPEG other than the file
// that was there; nothing is new but those, their folders and the report named (when not empty).
TFaults FolderFaults(const std::string& folder, const TSnapshot& before, const TSnapshot& after,
                     const TRunPlan& plan, const std::string& newReport);

// Every original the run replaced lies whole in the Trash (the freedesktop.org layout: files/NAME and
// info/NAME.trashinfo, whose Path names the original); nothing else is there. Without the Trash, or when
// copies were written, it holds nothing.
TFaults TrashFaults(const std::string& trash, const std::string& folder, const TSnapshot& before,
                    const TRunPlan& plan, const TNaming& naming);

// Standard output lists each picture written, its name and its destination's separated by a tab, in the
// order of the list, and nothing else.
TFaults ListingFaults(const std::string& out, const TRunPlan& plan);

// One JSON line for each picture of the run's part, in the order of the list, telling what became of it.
TFaults ReportFaults(const std::string& report, const std::string& trash, const std::string& folder,
                     const TRunPlan& plan, const TNaming& naming);

} // namespace lumora::test
