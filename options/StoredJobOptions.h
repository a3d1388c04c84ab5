#pragma once

#include "pipeline/core/JobOptions.h"

#include <QString>

namespace lumora {

// The options that the window, run as the program programName, stored for the current user, read back as the
// window restores them; the design's options when nothing is stored.
TJobOptions StoredJobOptions(const QString& programName);

} // namespace lumora
