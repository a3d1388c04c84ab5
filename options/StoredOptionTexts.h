#pragma once

#include "options/StoredOptions.h"

#include <QHash>

namespace lumora {

// The stored options as texts, starting from the design's (and the later options' defaults), where checking a
// button of a radio pair unchecks the other as it does in the window: stored settings and presets are applied
// to them as the window applies them to its controls.
class TStoredOptionTexts final : public IStoredControls {
  public:
    TStoredOptionTexts();

    QString Value(const TStoredValue& value) const override;
    void Apply(const TStoredValue& value, const QString& text) override;

  private:
    void Set(const char* name, bool checked);

    QHash<QString, QString> FTexts;
};

} // namespace lumora
