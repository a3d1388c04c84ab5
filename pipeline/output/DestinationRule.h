#pragma once

#include "pipeline/core/JobOptions.h"

#include <string>
#include <vector>

namespace lumora {

// Where results may be written. A copy never lands on a picture of the batch, nor outside the picture's
// folder (or its named subfolder), or the output folder the options name; no two pictures of a batch share a
// destination, so of two pictures of one name from different folders copied into one output folder the
// first in the list is written and the other refused, both decided before anything is written; only replace
// mode writes over an original.

// The naming texts are names, not paths. Returns why the options cannot name copies, empty when they can.
std::string NamingOptionsError(const TJobOptions& options);

struct TDestination {
    std::string Path;       // where the result is written
    std::string Refusal;    // why this picture is not written; empty when it may be
    std::string PassOver{}; // why it is passed over as skipped, neither read nor failed; empty if not
};

// The destination of every picture of a batch, in list order. In copy mode, a picture that is the copy of
// another picture of the list (from an earlier run) is passed over, and that picture's copy is written over
// it; any other destination that is a picture of the batch, or that an earlier picture of the list already
// takes, is refused. The naming options must have passed NamingOptionsError.
std::vector<TDestination> PlanDestinations(const std::vector<std::string>& sources,
                                           const TJobOptions& options);

// The pictures whose copy would overwrite a file that is already there and is none of the batch's pictures
// (refused and passed-over pictures aside): the files a user is asked about before they are overwritten.
// Replace mode overwrites no such file and gives none.
std::vector<size_t> ExistingForeignDestinations(const std::vector<std::string>& sources,
                                                const std::vector<TDestination>& plan);

// Passes over the pictures at those positions, keeping the files at their destinations.
void KeepExistingDestinations(std::vector<TDestination>& plan, const std::vector<size_t>& positions);

} // namespace lumora
