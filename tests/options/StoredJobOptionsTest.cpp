// What the stored option values mean to a job, the one reading the window and lumora-batch share.
#include "options/StoredJobOptions.h"

#include "platform/Registry.h"
#include "tests/support/JobOptionsText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace lumora {
namespace {

// Stored texts over the design's, the way the window's controls or a restored store hold them.
class TStoredTexts final : public IStoredOptionValues {
  public:
    // A test names just the values that differ from the design's; the map is taken by value and
    // moved in, so a row of the case table stays intact for the next use.
    explicit TStoredTexts(std::map<std::string, std::string> changed) : FChanged(std::move(changed)) {}

    // Answers from the changed texts first and falls back to the value's own Default. A stored
    // empty text counts as found: with ePostfix_Text stored as "" the answer is "", not the
    // design's postfix. Names are compared exactly, so a misspelt one in a row is never asked for
    // and the row would quietly test the default.
    QString Value(const TStoredValue& value) const override {
        const auto found = FChanged.find(value.Name);
        return QString::fromUtf8(found == FChanged.end() ? value.Default : found->second.c_str());
    }

  private:
    // Keyed by the stored value's name. The texts are taken to be UTF-8, which is how "© 2026"
    // comes through Value() unharmed.
    std::map<std::string, std::string> FChanged;
};

// One row: the texts that differ from the design's and the complete options they must give.
// Expected names a few members and leaves the others at the defaults of TJobOptions, so a row also
// fails when a stored value disturbs an option it should not touch.
struct TCodecCase {
    const char* Name;
    std::map<std::string, std::string> Stored;
    TJobOptions Expected;
};

TEST(StoredJobOptions, EachStoredValueMeansItsOption) {
    // Several rows hold a text without its check box. OutputFolder_Text "/srv/out" without
    // OutputFolder_Checked, or WatermarkSize_Text "9" without WatermarkSize_Checked, must leave
    // the design's option in place. Numbers out of range do the same: a quality of "0" is ignored
    // while "1" is taken, and a watermark size of "51" is ignored though its box is checked. An
    // item index of -1 has its own meaning for each list: Screen for the size, Unknown for the
    // watermark's kind and place.
    const TCodecCase cases[] = {
        {"the design's values are the design's options", {}, TJobOptions{}},
        {"output options",
         {{"OutputFolder_Checked", "True"},
          {"OutputFolder_Text", "/srv/out"},
          {"JpegQuality_Text", "85"},
          {"StripGps_Checked", "True"},
          {"StripMetadata_Checked", "True"},
          {"WatermarkSize_Checked", "True"},
          {"WatermarkSize_Text", "2.5"},
          {"Background_ItemIndex", "1"}},
         {.WatermarkSize = 2.5,
          .OutputFolder = "/srv/out",
          .JpegQuality = 85,
          .StripMetadata = true,
          .StripGps = true,
          .Background = TBackground::White}},
        {"output values no one could choose keep the design's",
         {{"OutputFolder_Text", "/srv/out"},
          {"JpegQuality_Text", "0"},
          {"WatermarkSize_Checked", "True"},
          {"WatermarkSize_Text", "51"},
          {"Background_ItemIndex", "7"}},
         TJobOptions{}},
        {"quality at its ends", {{"JpegQuality_Text", "1"}, {"WatermarkSize_Text", "9"}}, {.JpegQuality = 1}},
        {"switches",
         {{"cbEnhanceColors_Checked", "False"},
          {"cbSharpen_Checked", "False"},
          {"cbResize_Checked", "False"},
          {"cbWatermark_Checked", "True"}},
         {.EnhanceColors = false, .Sharpen = false, .Resize = false, .Watermark = true}},
        {"last items",
         {{"cmbResize_ItemIndex", "4"}, {"cmbWatermark_ItemIndex", "5"}, {"cmbLocation_ItemIndex", "5"}},
         {.Size = TSizeChoice::Custom,
          .WatermarkKind = TWatermarkKind::CustomText,
          .WatermarkPlace = TWatermarkPlace::BottomRight}},
        {"first items",
         {{"cmbResize_ItemIndex", "0"}, {"cmbWatermark_ItemIndex", "0"}, {"cmbLocation_ItemIndex", "0"}},
         {.Size = TSizeChoice::Fit150,
          .WatermarkKind = TWatermarkKind::LongDate,
          .WatermarkPlace = TWatermarkPlace::TopLeft}},
        {"no item selected",
         {{"cmbResize_ItemIndex", "-1"}, {"cmbWatermark_ItemIndex", "-1"}, {"cmbLocation_ItemIndex", "-1"}},
         {.Size = TSizeChoice::Screen,
          .WatermarkKind = TWatermarkKind::Unknown,
          .WatermarkPlace = TWatermarkPlace::Unknown}},
        {"texts as they are, in UTF-8",
         {{"eWidth_Text", "1200"},
          {"eHeight_Text", " 7 "},
          {"eCustomWatermark_Text", "© 2026"},
          {"ePrefix_Text", "p_"},
          {"ePostfix_Text", ""},
          {"ePlaceFolder_Text", "out"}},
         {.CustomWidth = "1200",
          .CustomHeight = " 7 ",
          .CustomWatermark = "© 2026",
          .Prefix = "p_",
          .Postfix = "",
          .PlaceFolderName = "out"}},
        {"replace checked",
         {{"rbCreateCopy_Checked", "False"}, {"rbReplace_Checked", "True"}},
         {.Output = TOutputMode::ReplaceOriginal}},
        // Only the replace button, checked, overwrites originals.
        {"neither output mode writes copies",
         {{"rbCreateCopy_Checked", "False"}, {"rbReplace_Checked", "False"}},
         {.Output = TOutputMode::CreateCopy}},
        {"subfolder checked",
         {{"rbNameDiff_Checked", "False"}, {"rbPlaceFolder_Checked", "True"}},
         {.Naming = TCopyNaming::Subfolder}},
        {"neither naming keeps the other name",
         {{"rbNameDiff_Checked", "False"}, {"rbPlaceFolder_Checked", "False"}},
         {.Naming = TCopyNaming::OtherName}},
        {"both namings keep the other name",
         {{"rbNameDiff_Checked", "True"}, {"rbPlaceFolder_Checked", "True"}},
         {.Naming = TCopyNaming::OtherName}},
        {"a Boolean is True only as written",
         {{"cbSharpen_Checked", "true"}, {"rbReplace_Checked", "TRUE"}},
         {.Sharpen = false}},
        {"the panels' visibility is the window's own",
         {{"pnCustomSize_Visible", "True"}, {"pnCustomText_Visible", "True"}},
         TJobOptions{}},
    };
    // A failed row does not stop the ones after it, and its Name in the message tells which it
    // was.
    for (const TCodecCase& row : cases)
        EXPECT_EQ(JobOptionsOf(TStoredTexts(row.Stored)), row.Expected) << row.Name;
}

// A current user's store of its own in a temporary folder, holding the given values of the window's section.
class TUserStore {
  public:
    // Writer and reader must use the same program name, since the key of the store is made from
    // it; the test therefore passes this constant to StoredJobOptions too.
    static inline const QString kProgram = QStringLiteral("LumoraStoredSettingsTest");

    // The temporary folder already exists here, because members are built before the constructor's
    // body runs. The variable has to be set before the section is opened, or the values would not
    // go to that folder.
    explicit TUserStore(const std::map<QString, QString>& values) {
        qputenv("XDG_CONFIG_HOME", FFolder.path().toUtf8());
        TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
        // EXPECT and not ASSERT, because googletest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(section.OpenKey(StoreKey(kProgram) + u'\\' + kStoreSection, true));
        for (const auto& [name, value] : values)
            section.WriteString(name, value);
    }
    // Runs before FFolder is destroyed, so the variable does not go on naming a folder that has
    // been removed.
    ~TUserStore() { qunsetenv("XDG_CONFIG_HOME"); }

  private:
    // Removes the folder with its contents when the store goes, so no row sees the values of
    // another.
    QTemporaryDir FFolder;
};

// lumora-batch --settings reads the values as the window restores them, then gives them their one meaning.
TEST(StoredJobOptions, StoredSettingsAreReadAsTheWindowRestoresThem) {
    // Restoring tidies what the plain reading above takes literally: " false " becomes False and "
    // 640\t" becomes "640", while JobOptionsOf alone keeps " 7 " with its spaces. Index 9 lies
    // past the last size, 4, and gives Screen, as no selection does.
    const std::pair<std::map<QString, QString>, TJobOptions> cases[] = {
        {{{"cbSharpen_Checked", " false "}, {"eWidth_Text", " 640\t"}, {"cmbResize_ItemIndex", "9"}},
         {.Sharpen = false, .Size = TSizeChoice::Screen, .CustomWidth = "640"}},
        // Checking one button of a pair unchecks the other; a pair left with neither gets the design's back.
        {{{"rbReplace_Checked", "True"}, {"rbPlaceFolder_Checked", "True"}},
         {.Output = TOutputMode::ReplaceOriginal, .Naming = TCopyNaming::Subfolder}},
        {{{"rbCreateCopy_Checked", "False"}, {"rbNameDiff_Checked", "False"}}, TJobOptions{}},
    };
    for (const auto& [stored, expected] : cases) {
        // Must stay alive until StoredJobOptions has returned, since the destructor takes the
        // store away again.
        const TUserStore store(stored);
        // The message names the row by its first key in sorted order, such as cbSharpen_Checked
        // for the first, so a row may not have an empty map.
        EXPECT_EQ(StoredJobOptions(TUserStore::kProgram), expected) << stored.begin()->first.toStdString();
    }
}

} // namespace
} // namespace lumora
