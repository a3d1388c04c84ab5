#include "options/StoredJobOptions.h"

#include "options/OptionNames.h"
#include "options/StoredOptions.h"

#include <QHash>
#include <string>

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

    TJobOptions JobOptions() const {
        TJobOptions options;
        options.EnhanceColors = Checked("cbEnhanceColors_Checked");
        options.Sharpen = Checked("cbSharpen_Checked");
        options.Resize = Checked("cbResize_Checked");
        options.Watermark = Checked("cbWatermark_Checked");
        options.Output =
            Checked("rbCreateCopy_Checked") ? TOutputMode::CreateCopy : TOutputMode::ReplaceOriginal;
        options.WatermarkKind = ValueAtItem(kWatermarkKinds, Item("cmbWatermark"), TWatermarkKind::Unknown);
        options.WatermarkPlace = ValueAtItem(kWatermarkPlaces, Item("cmbLocation"), TWatermarkPlace::Unknown);
        options.CustomWatermark = Text("eCustomWatermark_Text").toStdString();
        options.Size = ValueAtItem(kSizeChoices, Item("cmbResize"), TSizeChoice::Screen);
        options.CustomWidth = Text("eWidth_Text").toStdString();
        options.CustomHeight = Text("eHeight_Text").toStdString();
        options.Naming = Checked("rbPlaceFolder_Checked") && !Checked("rbNameDiff_Checked")
                             ? TCopyNaming::Subfolder
                             : TCopyNaming::OtherName;
        options.Prefix = Text("ePrefix_Text").toStdString();
        options.Postfix = Text("ePostfix_Text").toStdString();
        options.PlaceFolderName = Text("ePlaceFolder_Text").toStdString();
        return options;
    }

  private:
    QString Text(const char* name) const { return FTexts.value(QString::fromLatin1(name)); }
    bool Checked(const char* name) const { return Text(name) == QStringLiteral("True"); }
    int Item(const char* list) const { return Text((std::string(list) + "_ItemIndex").c_str()).toInt(); }
    void Set(const char* name, bool checked) {
        FTexts.insert(QString::fromLatin1(name), checked ? QStringLiteral("True") : QStringLiteral("False"));
    }

    QHash<QString, QString> FTexts;
};

} // namespace

TJobOptions StoredJobOptions(const QString& programName) {
    TStoredOptionTexts texts;
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    if (section.OpenKey(StoreKey(programName) + u'\\' + kStoreSection, false) && StoredVersion(section) >= 0)
        RestoreStoredOptions(section, texts);
    return texts.JobOptions();
}

} // namespace lumora
