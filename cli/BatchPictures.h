#pragma once

#include "cli/BatchCommandLine.h"

#include <string>
#include <vector>

namespace lumora {

// Every picture of the command, in order: those named as arguments, then those of each list given with
// --files-from ("-" is standard input). Fails with std::runtime_error naming a list that cannot be read.
std::vector<std::string> BatchPictures(const TBatchCommand& command);

} // namespace lumora
