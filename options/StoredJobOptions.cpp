#include "options/StoredJobOptions.h"

#include "options/OptionNames.h"

#include <QHash>
#include <string>
#include <string_view>

namespace lumora {

namespace {

// The window's stored options as texts over the design's, where checking a button of a radio pair unchecks
// the other as it does in the window.
class TStoredOptionTexts final : public IStoredControls {
  public:
    TStoredOptionTexts() {
        for (const TStoredValue& value : kStoredValues)
            FTexts.insert(QString::fromLatin1(value.Name), QString::fromUtf8(value.Default));
    }

    QString Value(const TStoredValue& value) const override {
        return FTexts.value(QString::fromLatin1(value.Name));
    }

    void Apply(const TStoredValue& value, const QString& text) override {
        FTexts.insert(QString::fromLatin1(value.Name), text);
        if (text != QStringLiteral("True")) return;
        for (const TRadioPair& pair : kRadioPairs) {
            if (value.Name == std::string_view(pair.DesignChoice)) Set(pair.Other, false);
            if (value.Name == std::string_view(pair.Other)) Set(pair.DesignChoice, false);
        }
    }

  private:
    void Set(const char* name, bool checked) {
        FTexts.insert(QString::fromLatin1(name), checked ? QStringLiteral("True") : QStringLiteral("False"));
    }

    QHash<QString, QString> FTexts;
};

QString Text(const IStoredOptionValues& values, const char* name) {
    return values.Value(StoredValueNamed(name));
}

bool Checked(const IStoredOptionValues& values, const char* name) {
    return Text(values, name) == QStringLiteral("True");
}

int Item(const IStoredOptionValues& values, const char* name) {
    return Text(values, name).toInt();
}

std::string Utf8(const IStoredOptionValues& values, const char* name) {
    return Text(values, name).toStdString();
}

} // namespace

TJobOptions JobOptionsOf(const IStoredOptionValues& values) {
    TJobOptions options;
    options.EnhanceColors = Checked(values, "cbEnhanceColors_Checked");
    options.Sharpen = Checked(values, "cbSharpen_Checked");
    options.Resize = Checked(values, "cbResize_Checked");
    options.Size = ValueAtItem(kSizeChoices, Item(values, "cmbResize_ItemIndex"), TSizeChoice::Screen);
    options.CustomWidth = Utf8(values, "eWidth_Text");
    options.CustomHeight = Utf8(values, "eHeight_Text");
    options.Watermark = Checked(values, "cbWatermark_Checked");
    options.WatermarkKind =
        ValueAtItem(kWatermarkKinds, Item(values, "cmbWatermark_ItemIndex"), TWatermarkKind::Unknown);
    options.CustomWatermark = Utf8(values, "eCustomWatermark_Text");
    options.WatermarkPlace =
        ValueAtItem(kWatermarkPlaces, Item(values, "cmbLocation_ItemIndex"), TWatermarkPlace::Unknown);
    // Only the replace button, checked, overwrites originals: a pair left for a moment with neither button
    // checked, as a restore may leave it, writes copies.
    options.Output =
        Checked(values, "rbReplace_Checked") ? TOutputMode::ReplaceOriginal : TOutputMode::CreateCopy;
    options.Naming = Checked(values, "rbPlaceFolder_Checked") && !Checked(values, "rbNameDiff_Checked")
                         ? TCopyNaming::Subfolder
                         : TCopyNaming::OtherName;
    options.Prefix = Utf8(values, "ePrefix_Text");
    options.Postfix = Utf8(values, "ePostfix_Text");
    options.PlaceFolderName = Utf8(values, "ePlaceFolder_Text");
    return options;
}

TJobOptions StoredJobOptions(const QString& programName) {
    TStoredOptionTexts texts;
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    if (section.OpenKey(StoreKey(programName) + u'\\' + kStoreSection, false) && StoredVersion(section) >= 0)
        RestoreStoredOptions(section, texts);
    return JobOptionsOf(texts);
}

} // namespace lumora
