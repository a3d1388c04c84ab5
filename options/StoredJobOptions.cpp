/*
 * Turns stored option texts into the options of a job. JobOptionsOf asks for values by name
 * through IStoredOptionValues, so live controls and texts read from the registry go through the
 * same mapping. StoredJobOptions starts from the defaults, lays the stored section over them and
 * then maps the result.
 */
#include "options/StoredJobOptions.h"

#include "options/OptionNames.h"
#include "options/StoredOptionTexts.h"

#include <string>
#include <string_view>

namespace lumora {

namespace {

// Gives 0 for a text that is not an integer, and passes on the -1 that stands for no selection.
int Item(const IStoredOptionValues& values, const char* name) {
    return OptionText(values, name).toInt();
}

std::string Utf8(const IStoredOptionValues& values, const char* name) {
    return OptionText(values, name).toStdString();
}

// The quality a stored text gives: a whole number from 1 to 100, else the design's.
int QualityOf(const QString& text) {
    // The flag tells a failed conversion from a number: "abc" and "8.5" both fail and give the
    // design's quality, as does "101", which converts but is out of range.
    bool ok = false;
    const int quality = text.toInt(&ok);
    return ok && quality >= kLowestJpegQuality && quality <= kHighestJpegQuality ? quality
                                                                                 : kDesignJpegQuality;
}

} // namespace

// Looks in both tables. A name that neither holds throws std::out_of_range, so the literals below
// must match the entries exactly.
QString OptionText(const IStoredOptionValues& values, const char* name) {
    return values.Value(OptionValueNamed(name));
}

bool OptionChecked(const IStoredOptionValues& values, const char* name) {
    // The comparison is exact, which suffices because RestoredOptionText spells a Boolean as
    // "True" or "False".
    return OptionText(values, name) == QStringLiteral("True");
}

double WatermarkShareOf(const QString& text) {
    bool ok = false;
    const double share = text.toDouble(&ok);
    // The conversion takes a point as the decimal sign: "2.5" gives 2.5, while "2,5" fails and
    // gives 0.
    return ok && share > 0 && share <= kLargestWatermarkSize ? share : 0;
}

TJobOptions JobOptionsOf(const IStoredOptionValues& values) {
    // A field not set below keeps the default of TJobOptions.
    TJobOptions options;
    options.EnhanceColors = OptionChecked(values, "cbEnhanceColors_Checked");
    options.Sharpen = OptionChecked(values, "cbSharpen_Checked");
    options.Resize = OptionChecked(values, "cbResize_Checked");
    options.Size = ValueAtItem(kSizeChoices, Item(values, "cmbResize_ItemIndex"), TSizeChoice::Screen);
    options.CustomWidth = Utf8(values, "eWidth_Text");
    options.CustomHeight = Utf8(values, "eHeight_Text");
    options.Watermark = OptionChecked(values, "cbWatermark_Checked");
    options.WatermarkKind =
        ValueAtItem(kWatermarkKinds, Item(values, "cmbWatermark_ItemIndex"), TWatermarkKind::Unknown);
    options.CustomWatermark = Utf8(values, "eCustomWatermark_Text");
    options.WatermarkPlace =
        ValueAtItem(kWatermarkPlaces, Item(values, "cmbLocation_ItemIndex"), TWatermarkPlace::Unknown);
    // Only the replace button, checked, overwrites originals: a pair left for a moment with neither button
    // checked, as a restore may leave it, writes copies.
    options.Output =
        OptionChecked(values, "rbReplace_Checked") ? TOutputMode::ReplaceOriginal : TOutputMode::CreateCopy;
    // The subfolder needs its own button checked and the other one unchecked. Both or neither give
    // OtherName, the design's choice.
    options.Naming =
        OptionChecked(values, "rbPlaceFolder_Checked") && !OptionChecked(values, "rbNameDiff_Checked")
            ? TCopyNaming::Subfolder
            : TCopyNaming::OtherName;
    options.Prefix = Utf8(values, "ePrefix_Text");
    options.Postfix = Utf8(values, "ePostfix_Text");
    options.PlaceFolderName = Utf8(values, "ePlaceFolder_Text");
    // The folder's text may remain stored while the option is off; it is then ignored.
    if (OptionChecked(values, "OutputFolder_Checked"))
        options.OutputFolder = Utf8(values, "OutputFolder_Text");
    options.JpegQuality = QualityOf(OptionText(values, "JpegQuality_Text"));
    options.StripGps = OptionChecked(values, "StripGps_Checked");
    options.StripMetadata = OptionChecked(values, "StripMetadata_Checked");
    // Unchecked, the size's text, "3" by default, has no effect.
    if (OptionChecked(values, "WatermarkSize_Checked"))
        options.WatermarkSize = WatermarkShareOf(OptionText(values, "WatermarkSize_Text"));
    // Only item 1 gives white; item 0 and no selection both give black.
    options.Background = Item(values, "Background_ItemIndex") == 1 ? TBackground::White : TBackground::Black;
    return options;
}

void ReadStoredOptions(const QString& programName, IStoredControls& controls) {
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    // The section must be open before its version is read. A section without a version counts as 0
    // and is restored.
    if (section.OpenKey(StoreKey(programName) + u'\\' + kStoreSection, false) && StoredVersion(section) >= 0)
        RestoreStoredOptions(section, controls);
}

TJobOptions StoredJobOptions(const QString& programName) {
    TStoredOptionTexts texts;
    ReadStoredOptions(programName, texts);
    return JobOptionsOf(texts);
}

} // namespace lumora
