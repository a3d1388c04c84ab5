#pragma once

#include "pipeline/core/JobOptions.h"

#include <mutex>

namespace lumora {

// The option values as workers see them: the window writes every change here on the user-interface thread,
// and a worker's step reads a consistent copy at the moment it runs, never a widget.
class TJobOptionsMirror final : public IJobOptionsSource {
  public:
    TJobOptions Current() const override {
        std::lock_guard lock(FMutex);
        return FOptions;
    }
    void Set(TJobOptions options) {
        std::lock_guard lock(FMutex);
        FOptions = std::move(options);
    }

  private:
    mutable std::mutex FMutex;
    TJobOptions FOptions;
};

} // namespace lumora
