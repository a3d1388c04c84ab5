/*
 * Captures the current options as a named set, keeps such sets in the registry for the current
 * user and applies them over controls. ForEachPresetValue drives capturing, applying, loading and
 * saving, so all four share one filter and one order. Names stand in a single list value, and each
 * set has a key of its own below it. Loading goes from the list to the keys, so a key whose name
 * is not listed is not seen.
 */
#include "options/Presets.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>
#include <string_view>

namespace lumora {

namespace {

// Beside the section of the window's values: a list of the names, and a key of values for each set.
const QString kPresetsKey = QStringLiteral("\\Presets");
const QString kNamesValue = QStringLiteral("Names");
constexpr char16_t kNameSeparator = u'\n';

// For the program Lumora this is Software\Lumora\Presets, a sibling of the section and not a key
// inside it.
QString PresetsKey(const QString& programName) {
    return StoreKey(programName) + kPresetsKey;
}

// A name may hold any character; the key's name holds none that separates keys.
QString PresetKey(const QString& programName, const QString& name) {
    // Percent encoding turns a backslash into %5C and a blank into %20. Its result is plain ASCII,
    // so Latin-1 loses nothing.
    return PresetsKey(programName) + u'\\' + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QStringList SavedNames(const QString& programName) {
    TRegistry presets(TRegistryRoot::HKEY_CURRENT_USER);
    if (!presets.OpenKey(PresetsKey(programName), false) || !presets.ValueExists(kNamesValue)) return {};
    // Skipping empty parts makes an empty list text give no names instead of one empty name.
    return presets.ReadString(kNamesValue).split(kNameSeparator, Qt::SkipEmptyParts);
}

template <class TFunction> void ForEachPresetValue(TFunction function) {
    for (const TStoredValue& value : kStoredValues)
        if (IsPresetValue(value)) function(value);
    // These need no filter: IsPresetValue would accept each of them.
    for (const TStoredValue& value : kOutputValues)
        function(value);
}

} // namespace

const std::vector<TPreset>& BuiltInPresets() {
    // Built on the first call and kept, so the returned reference stays valid. QT_TRANSLATE_NOOP
    // only marks a text and leaves it unchanged, so names compare the same in every language.
    static const std::vector<TPreset> presets = {
        {QString::fromLatin1(QT_TRANSLATE_NOOP("Preset", "Web")),
         {{"cbResize_Checked", QStringLiteral("True")},
          {"cmbResize_ItemIndex", QStringLiteral("2")},
          {"JpegQuality_Text", QStringLiteral("85")},
          {"StripGps_Checked", QStringLiteral("True")}}},
        {QString::fromLatin1(QT_TRANSLATE_NOOP("Preset", "E-mail")),
         {{"cbResize_Checked", QStringLiteral("True")}, {"cmbResize_ItemIndex", QStringLiteral("3")}}},
        {QString::fromLatin1(QT_TRANSLATE_NOOP("Preset", "Print")),
         {{"cbResize_Checked", QStringLiteral("False")}, {"JpegQuality_Text", QStringLiteral("98")}}},
    };
    return presets;
}

// Letter case counts here: "web" is not built in, though PresetNameError refuses it as a new name.
bool IsBuiltInPreset(const QString& name) {
    return std::any_of(BuiltInPresets().begin(), BuiltInPresets().end(),
                       [&](const TPreset& preset) { return preset.Name == name; });
}

bool IsPresetValue(const TStoredValue& value) {
    // As a string_view the name is compared by its characters, not by its address.
    const std::string_view name = value.Name;
    return value.Kind != TStoredKind::Placement && name != "rbCreateCopy_Checked" &&
           name != "rbReplace_Checked" && !name.ends_with("_Visible");
}

TPreset PresetOf(const QString& name, const IStoredOptionValues& values) {
    TPreset preset{name, {}};
    ForEachPresetValue(
        [&](const TStoredValue& value) { preset.Values.emplace_back(value.Name, values.Value(value)); });
    return preset;
}

void ApplyPreset(const TPreset& preset, IStoredControls& controls) {
    ForEachPresetValue([&](const TStoredValue& value) {
        // The tables form the outer loop, so their order decides what is applied first, however
        // the preset orders its values.
        for (const auto& [name, text] : preset.Values)
            if (name == value.Name) ApplyStoredText(controls, value, text);
    });
    // Runs after the loop because a pair may pass through a state with neither button checked. A
    // set holding False for both rbNameDiff_Checked and rbPlaceFolder_Checked ends with
    // rbNameDiff_Checked.
    RepairRadioPairs(controls);
}

QString PresetNameError(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("A preset needs a name");
    // A line break separates the names in the stored list, so "a", a break and "b" would come back
    // as two sets.
    if (name != TrimStored(name) || name.contains(kNameSeparator))
        return QStringLiteral("A preset's name may not begin or end with a blank, nor hold a line break");
    for (const TPreset& builtIn : BuiltInPresets())
        if (builtIn.Name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("'%1' is the name of a preset that comes with Lumora").arg(builtIn.Name);
    return {};
}

std::vector<TPreset> SavedPresets(const QString& programName) {
    std::vector<TPreset> presets;
    for (const QString& name : SavedNames(programName)) {
        TRegistry values(TRegistryRoot::HKEY_CURRENT_USER);
        // A listed name whose key cannot be opened is passed over, and the other sets still load.
        if (!values.OpenKey(PresetKey(programName, name), false)) continue;
        TPreset preset{name, {}};
        ForEachPresetValue([&](const TStoredValue& value) {
            const QString valueName = QString::fromLatin1(value.Name);
            // An option missing from the key stays out of the preset, so applying the set leaves
            // that option alone instead of giving it its default.
            if (values.ValueExists(valueName))
                preset.Values.emplace_back(value.Name, values.ReadString(valueName));
        });
        presets.push_back(std::move(preset));
    }
    return presets;
}

void SavePreset(const QString& programName, const TPreset& preset) {
    if (const QString error = PresetNameError(preset.Name); !error.isEmpty()) throw ERegistryException(error);
    TRegistry values(TRegistryRoot::HKEY_CURRENT_USER);
    const QString key = PresetKey(programName, preset.Name);
    if (!values.OpenKey(key, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    ForEachPresetValue([&](const TStoredValue& value) {
        for (const auto& [name, text] : preset.Values)
            if (name == value.Name) values.WriteString(QString::fromLatin1(value.Name), TrimStored(text));
    });
    // The set is listed once its values are all there.
    QStringList names = SavedNames(programName);
    // A set saved again is already listed and keeps its place.
    if (names.contains(preset.Name)) return;
    names.append(preset.Name);
    TRegistry list(TRegistryRoot::HKEY_CURRENT_USER);
    if (!list.OpenKey(PresetsKey(programName), true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(PresetsKey(programName)));
    list.WriteString(kNamesValue, names.join(kNameSeparator));
}

std::optional<TPreset> PresetNamed(const QString& programName, const QString& name) {
    // The loop variable refers into a temporary list, so the match can be moved out. The built-in
    // sets are shared and are copied.
    for (TPreset& saved : SavedPresets(programName))
        if (saved.Name == name) return std::move(saved);
    for (const TPreset& builtIn : BuiltInPresets())
        if (builtIn.Name == name) return builtIn;
    return std::nullopt;
}

} // namespace lumora
