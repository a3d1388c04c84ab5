#pragma once

#include "options/OutputValues.h"
#include "options/StoredValues.h"
#include "platform/Registry.h"

// How stored option values are applied, shared by the window's store and lumora-batch --settings. Kept free
// of widgets and inline, so that lumora-batch takes it without the window's library.
namespace lumora {

// The stored options' values as texts in their stored encoding, wherever they are held.
class IStoredOptionValues {
  public:
    virtual ~IStoredOptionValues() = default;
    virtual QString Value(const TStoredValue& value) const = 0;
};

// The stored options as controls: their values, and a change of one with the effects that the same change by
// the user has. Checking a button of a radio pair unchecks the other.
class IStoredControls : public IStoredOptionValues {
  public:
    virtual void Apply(const TStoredValue& value, const QString& text) = 0;
};

// The version of the stored values: a missing value, or one that is not an integer, counts as 0. Below 0
// nothing is restored.
inline int StoredVersion(const TRegistry& section) {
    const QString name = QStringLiteral("FormVersion");
    return section.ValueExists(name) ? TrimStored(section.ReadString(name)).toInt() : 0;
}

// Values edited outside the program can uncheck both buttons of a pair. With neither output mode the copy
// would be named as its source and written over it without the question that Replace original asks; so a pair
// left without a choice falls back to the design's.
inline void RepairRadioPairs(IStoredControls& controls) {
    const QString unchecked = QStringLiteral("False");
    for (const TRadioPair& pair : kRadioPairs) {
        const TStoredValue& choice = StoredValueNamed(pair.DesignChoice);
        if (controls.Value(choice) == unchecked && controls.Value(StoredValueNamed(pair.Other)) == unchecked)
            controls.Apply(choice, QStringLiteral("True"));
    }
}

// Applies one option value read from a stored text, only where it differs from the control's value.
inline void ApplyStoredText(IStoredControls& controls, const TStoredValue& value, const QString& stored) {
    const QString current = controls.Value(value);
    const QString text = RestoredOptionText(value, current, TrimStored(stored));
    if (text != current) controls.Apply(value, text);
}

// Applies the option values of the open section in the tables' order, the design's values first, each only
// where it differs from the control's value.
inline void RestoreStoredOptions(const TRegistry& section, IStoredControls& controls) {
    const auto restore = [&](const TStoredValue& value) {
        if (value.Kind == TStoredKind::Placement) return;
        try {
            const QString name = QString::fromLatin1(value.Name);
            if (section.ValueExists(name)) ApplyStoredText(controls, value, section.ReadString(name));
        } catch (...) {
            // A value that cannot be read or applied keeps the option as it is; the next one follows.
        }
    };
    for (const TStoredValue& value : kStoredValues)
        restore(value);
    RepairRadioPairs(controls);
    for (const TStoredValue& value : kOutputValues)
        restore(value);
}

} // namespace lumora
