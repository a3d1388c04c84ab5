#pragma once

#include "cli/BatchCommandLine.h"
#include "pipeline/output/DestinationRule.h"

#include <string>
#include <vector>

namespace lumora {

// The whole list of a command, every shard's part of it, with the destination of each picture.
struct TBatchList {
    std::vector<std::string> Pictures;
    std::vector<TDestination> Destinations;
};

// Every picture of the command, in order: those named as arguments (a folder for the pictures it stands for),
// then those of each list given with --files-from ("-" is standard input); then the destination of each.
// A copy that an earlier run wrote is left out when a folder gave it, and passed over with a note when it
// was named; so is a file named again. Fails with std::runtime_error naming a folder or a list that cannot be
// read.
TBatchList PlanBatchList(const TBatchCommand& command);

} // namespace lumora
