#pragma once

#include "options/StoredOptions.h"

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumora {

// A named set of option values, in the stored values' names and encodings. Applied over the options in use,
// it changes the values it holds and leaves the others: the built-in sets hold a few, a set the user saved
// holds every option a preset may hold.
struct TPreset {
    QString Name;
    std::vector<std::pair<std::string, QString>> Values; // stored value name, stored text
    bool operator==(const TPreset&) const = default;
};

// "Web" (800x800, quality 85, without where the picture was taken), "E-mail" (1000x1000) and "Print" (no
// resize, quality 98). Their names are kept for them: no saved set takes one.
// Their names are also texts of the translation system (context "Preset"), which the window shows them by.
const std::vector<TPreset>& BuiltInPresets();
bool IsBuiltInPreset(const QString& name);

// Whether a preset may hold the value: every option but the output mode, which only the user's own choice
// (and a question) sets to replacing originals, and the panels' visibility, which follows the lists.
bool IsPresetValue(const TStoredValue& value);

// The preset that holds every such option as values show it now.
TPreset PresetOf(const QString& name, const IStoredOptionValues& values);

// Applies the preset's values over controls in the tables' order, as a stored setting is applied; values it
// may not hold, and names no table has, are passed over.
void ApplyPreset(const TPreset& preset, IStoredControls& controls);

// Why a set cannot be saved under the name; empty when it can.
QString PresetNameError(const QString& name);

// The sets the user saved for the program, in the order they were first saved; none when nothing is stored.
std::vector<TPreset> SavedPresets(const QString& programName);

// Stores the set for the program, in place of a saved set of the same name. Fails with the registry's
// message, and with PresetNameError's for a name that cannot be used.
void SavePreset(const QString& programName, const TPreset& preset);

// The set the user saved under the name, else the built-in one; none when neither has that name.
std::optional<TPreset> PresetNamed(const QString& programName, const QString& name);

} // namespace lumora
