// Where lumora-batch's options come from: the design's, the window's stored ones (--settings), a preset, and
// the command line, each applied over the one before.
#include "cli/BatchCommandLine.h"
#include "options/Presets.h"
#include "options/StoredValues.h"
#include "platform/Registry.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The user's settings in a folder of the test's own: the window stored quality 70, 1000x1000 and no
// sharpening, and the user saved a preset "Mine" of quality 60 with sharpening.
class PresetPrecedence : public testing::Test {
  protected:
    void SetUp() override {
        // Left without a value when the variable is unset, so that TearDown can tell unset from
        // empty.
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) FConfigHomeBefore = qgetenv("XDG_CONFIG_HOME");
        // Has to come before the registry and SavePreset are used, or they would work on the
        // configuration of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(FFolder.Path()));
        TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
        ASSERT_TRUE(section.OpenKey(StoreKey(kWindowProgram) + u'\\' + kStoreSection, true));
        section.WriteString(QStringLiteral("JpegQuality_Text"), QStringLiteral("70"));
        // Index 3 of the size list is the 1000x1000 that the --settings cases expect as Fit1000.
        section.WriteString(QStringLiteral("cmbResize_ItemIndex"), QStringLiteral("3"));
        section.WriteString(QStringLiteral("cbSharpen_Checked"), QStringLiteral("False"));
        // The preset says nothing of the size, so a case can show that a value it leaves out comes
        // from the source below.
        SavePreset(kWindowProgram, {QStringLiteral("Mine"),
                                    {{"JpegQuality_Text", QStringLiteral("60")},
                                     {"cbSharpen_Checked", QStringLiteral("True")}}});
    }
    void TearDown() override {
        if (FConfigHomeBefore)
            qputenv("XDG_CONFIG_HOME", *FConfigHomeBefore);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Puts the program's name in front and one picture at the end, so a case lists nothing but the
    // options it is about.
    static TBatchCommand Parse(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "lumora-batch");
        arguments.push_back("a.jpg");
        return ParseBatchCommandLine(arguments);
    }

  private:
    test::TTempFolder FFolder;
    std::optional<QByteArray> FConfigHomeBefore;
};

// Each case starts from default options, applies the changes it expects and compares the whole
// set, so an option that changed unexpectedly fails as well as one that did not change.
TEST_F(PresetPrecedence, EachSourceAppliesOverTheOneBefore) {
    struct TCase {
        std::vector<std::string> Arguments;
        std::function<void(TJobOptions&)> Expected; // changes to the design's options
    };
    // What the built-in preset Web changes. The cases that build on it hold it by reference, so it
    // has to live as long as they do.
    const auto web = [](TJobOptions& o) {
        o.Resize = true;
        o.Size = TSizeChoice::Fit800;
        o.JpegQuality = 85;
        o.StripGps = true;
    };
    const TCase cases[] = {
        {{}, [](TJobOptions&) {}},
        {{"--preset", "Web"}, web},
        {{"--preset", "Web", "--quality", "90"},
         [&](TJobOptions& o) {
             web(o);
             o.JpegQuality = 90;
         }},
        {{"--quality", "90", "--preset=Web"}, // the command line wins wherever it names the preset
         [&](TJobOptions& o) {
             web(o);
             o.JpegQuality = 90;
         }},
        {{"--preset", "E-mail", "--size", "300"}, [](TJobOptions& o) { o.Size = TSizeChoice::Fit300; }},
        {{"--no-resize", "--preset", "E-mail"},
         [](TJobOptions& o) {
             // Turning resizing off leaves the preset's size in place, as the two are separate
             // options.
             o.Resize = false;
             o.Size = TSizeChoice::Fit1000;
         }},
        {{"--preset", "Print"},
         [](TJobOptions& o) {
             o.Resize = false;
             o.JpegQuality = 98;
         }},
        {{"--settings"},
         [](TJobOptions& o) {
             o.JpegQuality = 70;
             o.Size = TSizeChoice::Fit1000;
             o.Sharpen = false;
         }},
        {{"--settings", "--preset", "Web"},
         [&](TJobOptions& o) {
             web(o);
             // Web's quality 85 and Fit800 cover the stored 70 and Fit1000, but Web does not touch
             // sharpening, so the stored False shows through.
             o.Sharpen = false;
         }},
        {{"--preset", "Mine"}, [](TJobOptions& o) { o.JpegQuality = 60; }},
        {{"--settings", "--preset", "Mine"},
         [](TJobOptions& o) {
             // Quality goes from the stored 70 to the preset's 60, and sharpening from off back to
             // on, which is the design's value and so needs no line here. The size stays as
             // stored.
             o.JpegQuality = 60;
             o.Size = TSizeChoice::Fit1000;
         }},
        {{"--settings", "--preset", "Mine", "--no-sharpen", "--quality=75"},
         [](TJobOptions& o) {
             // All four sources at work: quality goes to 70, 60 and then 75, and sharpening off,
             // on and off again.
             o.JpegQuality = 75;
             o.Size = TSizeChoice::Fit1000;
             o.Sharpen = false;
         }},
    };
    for (const TCase& c : cases) {
        TJobOptions expected;
        c.Expected(expected);
        const TBatchCommand command = Parse(c.Arguments);
        // Joined only to tell in a failure message which case it was.
        std::string arguments;
        for (const std::string& argument : c.Arguments)
            arguments += argument + " ";
        EXPECT_EQ(command.Error, "") << arguments;
        EXPECT_TRUE(command.Options == expected) << arguments;
    }
}

TEST_F(PresetPrecedence, AnUnknownPresetIsRefusedNamingThoseThereAre) {
    // Lower-case "web" does not find Web, so the lookup minds case. The message lists the built-in
    // presets first, then the saved one from SetUp.
    EXPECT_EQ(Parse({"--preset", "web"}).Error, "--preset needs one of Web, E-mail, Print, Mine, not 'web'");
}

// A saved set takes no name of a built-in one, and holds no output mode: a preset never replaces originals.
TEST_F(PresetPrecedence, SavedSetsKeepOffBuiltInNamesAndTheOutputMode) {
    // Differs from the built-in Print only in case, which is enough to be refused when saving.
    EXPECT_THROW(SavePreset(kWindowProgram, {QStringLiteral("print"), {}}), ERegistryException);
    // A name with a space in front is refused too, though "Mine" itself was accepted in SetUp.
    EXPECT_THROW(SavePreset(kWindowProgram, {QStringLiteral(" Mine"), {}}), ERegistryException);
    // The backslash also separates registry keys, so this name shows that a preset can be found
    // again under the exact name it was given. Saving the output mode along with it raises no
    // error.
    SavePreset(kWindowProgram, {QStringLiteral("a/b\\c"),
                                {{"rbReplace_Checked", QStringLiteral("True")}, {"JpegQuality_Text", "50"}}});
    const TBatchCommand command = Parse({"--preset", "a/b\\c"});
    EXPECT_EQ(command.Error, "");
    EXPECT_EQ(command.Options.JpegQuality, 50);
    // The preset was handed Replace as True, yet the output is still a copy, while the quality
    // beside it did arrive.
    EXPECT_TRUE(command.Options.Output == TOutputMode::CreateCopy);
}

} // namespace
} // namespace lumora
