#pragma once

#include "cli/BatchReporter.h"
#include "pipeline/JobOptions.h"

#include <string>
#include <vector>

namespace lumora {

// Loads, builds and saves every picture as the window's batch does, up to `jobs` pictures at once. Results
// reach the reporter in list order whatever the order in which the pictures finish.
void RunBatch(const std::vector<std::string>& pictures, const IJobOptionsSource& options, unsigned jobs,
              TBatchReporter& reporter);

} // namespace lumora
