#pragma once

#include "options/StoredOptions.h"
#include "pipeline/core/JobOptions.h"

#include <QString>

namespace lumora {

// What the stored option values mean to a job: the one reading of them, for the window's controls as for the
// settings that lumora-batch reads. What is not stored (the screen's size, the backup of replaced originals,
// the metadata a result carries) keeps the design's value.
TJobOptions JobOptionsOf(const IStoredOptionValues& values);

// The options that the window, run as the program programName, stored for the current user, read back as the
// window restores them; the design's options when nothing is stored.
TJobOptions StoredJobOptions(const QString& programName);

} // namespace lumora
