#pragma once

#include "pipeline/core/JobOptions.h"

#include <string>
#include <vector>

namespace lumora {

// Where results may be written. A copy never lands on a picture of the batch, nor outside the picture's
// folder (or its named subfolder); no two pictures of a batch share a destination; only replace mode writes
// over an original.

// The naming texts are names, not paths. Returns why the options cannot name copies, empty when they can.
std::string NamingOptionsError(const TJobOptions& options);

struct TDestination {
    std::string Path;    // where the result is written
    std::string Refusal; // why this picture is not written; empty when it may be
};

// The destination of every picture of a batch, in list order. A destination that is a picture of the batch
// (in copy mode), or that an earlier picture of the list already takes, is refused. The naming options must
// have passed NamingOptionsError.
std::vector<TDestination> PlanDestinations(const std::vector<std::string>& sources,
                                           const TJobOptions& options);

} // namespace lumora
