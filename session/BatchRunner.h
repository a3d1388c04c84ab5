#pragma once

#include "session/PictureRunner.h"

namespace lumora {

// The picture runner in save mode, as the window's Go and lumora-batch run it: the destinations are planned
// before any picture is read (a picture refused its destination is never read), then every picture is
// loaded, built and saved.
class TBatchRunner final : public TPictureRunner {
  public:
    TBatchRunner(std::vector<std::string> pictures, const IJobOptionsSource& options);
    // The same with destinations planned beforehand (over a larger list, of which these pictures are a part).
    TBatchRunner(std::vector<std::string> pictures, std::vector<TDestination> destinations,
                 const IJobOptionsSource& options, TUpToDateResults upToDate)
        : TPictureRunner(std::move(pictures), std::move(destinations), options, upToDate) {}
};

} // namespace lumora
