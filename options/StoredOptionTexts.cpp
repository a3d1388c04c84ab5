/*
 * Keeps the options as texts in a hash keyed by value name, filled with both tables' defaults, so
 * stored settings can be applied without a window.
 */
#include "options/StoredOptionTexts.h"

#include <string_view>

namespace lumora {

TStoredOptionTexts::TStoredOptionTexts() {
    for (const TStoredValue& value : kStoredValues)
        FTexts.insert(QString::fromLatin1(value.Name), QString::fromUtf8(value.Default));
    for (const TStoredValue& value : kOutputValues)
        FTexts.insert(QString::fromLatin1(value.Name), QString::fromUtf8(value.Default));
}

QString TStoredOptionTexts::Value(const TStoredValue& value) const {
    return FTexts.value(QString::fromLatin1(value.Name));
}

void TStoredOptionTexts::Apply(const TStoredValue& value, const QString& text) {
    FTexts.insert(QString::fromLatin1(value.Name), text);
    if (text != QStringLiteral("True")) return;
    // Checking rbReplace_Checked stores False for rbCreateCopy_Checked. Storing False leaves the
    // partner as it is, so a pair may have no choice until RepairRadioPairs runs.
    for (const TRadioPair& pair : kRadioPairs) {
        if (value.Name == std::string_view(pair.DesignChoice)) Set(pair.Other, false);
        if (value.Name == std::string_view(pair.Other)) Set(pair.DesignChoice, false);
    }
}

void TStoredOptionTexts::Set(const char* name, bool checked) {
    FTexts.insert(QString::fromLatin1(name), checked ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace lumora
