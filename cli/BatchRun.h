#pragma once

#include "cli/BatchReporter.h"
#include "pipeline/core/JobOptions.h"

#include <string>
#include <vector>

namespace lumora {

// More pictures at once than this only add memory: each picture's own steps use every core already.
inline constexpr unsigned kMaxJobs = 64;

// Loads, builds and saves every picture as the window's batch does, up to `jobs` pictures at once
// (no more than kMaxJobs, nor than there are pictures; fewer when the system allows no more threads). Results
// reach the reporter in list order whatever the order in which the pictures finish.
void RunBatch(const std::vector<std::string>& pictures, const IJobOptionsSource& options, unsigned jobs,
              TBatchReporter& reporter);

} // namespace lumora
