#pragma once

#include "options/StoredOptions.h"
#include "pipeline/core/JobOptions.h"

#include <QString>

namespace lumora {

// What the stored option values mean to a job: the one reading of them, for the window's controls as for the
// settings that lumora-batch reads. What is not stored (the screen's size, the backup of replaced originals)
// keeps the design's value.
TJobOptions JobOptionsOf(const IStoredOptionValues& values);

// The stored text of the option value of that name, of the design's values or the later ones; and whether a
// Boolean one is checked.
QString OptionText(const IStoredOptionValues& values, const char* name);
bool OptionChecked(const IStoredOptionValues& values, const char* name);

// The watermark's share (%) of the result's shorter side that a text gives: a number above 0 and at most 50;
// 0, the design's fixed size, for any other text.
double WatermarkShareOf(const QString& text);

// Applies the options that the window, run as the program programName, stored for the current user to
// controls, as the window restores them; nothing when nothing is stored.
void ReadStoredOptions(const QString& programName, IStoredControls& controls);

// The options that the window, run as the program programName, stored for the current user, read back as the
// window restores them; the design's options when nothing is stored.
TJobOptions StoredJobOptions(const QString& programName);

} // namespace lumora
