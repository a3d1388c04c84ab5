/*
 * Plans the destinations once, from the options current at construction.
 */
#include "session/BatchRunner.h"

namespace lumora {

// pictures is copied, since moving it could empty it before PlanDestinations reads it.
TBatchRunner::TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options)
    : TBatchRunner(pictures, PlanDestinations(pictures, options.Current()), options,
                   TUpToDateResults::Rewrite) {}

} // namespace lumora
