/*
 * Tests the two steps that decide where results go. NamingOptionsError judges the prefix, postfix
 * and subfolder name by themselves; PlanDestinations then gives each picture of a batch a path or
 * a refusal, in the order of the pictures. The second test uses real files and links, since
 * different paths may lead to one file.
 */
#include "pipeline/output/DestinationRule.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// A null folder keeps the default way of naming. An empty one is not null: it selects the
// subfolder with no name, which is what the SubfolderEmpty case needs.
TJobOptions Naming(const std::string& prefix, const std::string& postfix, const char* folder = nullptr) {
    TJobOptions options;
    options.Prefix = prefix;
    options.Postfix = postfix;
    if (folder) {
        options.Naming = TCopyNaming::Subfolder;
        options.PlaceFolderName = folder;
    }
    return options;
}

// Name becomes part of the test's name in googletest, so it must be unique and made of letters and
// digits.
struct TNamingCase {
    const char* Name;
    TJobOptions Options;
    const char* Error; // a fragment of the refusal; empty when the naming is fine
};

class NamingOptions : public testing::TestWithParam<TNamingCase> {};

} // namespace

TEST_P(NamingOptions, AreNamesNotPaths) {
    // An empty Error asks for an empty answer and needs its own branch, because searching for an
    // empty fragment would succeed in whatever text came back.
    const std::string error = NamingOptionsError(GetParam().Options);
    if (std::string(GetParam().Error).empty())
        EXPECT_EQ(error, "");
    else
        EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
}

// Two dots are harmless inside a file name but not as a whole folder name: ".." passes as prefix
// and postfix and is refused as a subfolder.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamingOptions,
    testing::Values(TNamingCase{"Defaults", TJobOptions(), ""},
                    TNamingCase{"PrefixOnly", Naming("web_", ""), ""},
                    TNamingCase{"DotsInANameAreFine", Naming("..", ".."), ""},
                    TNamingCase{"BothEmpty", Naming("", ""), "both empty"},
                    TNamingCase{"PrefixClimbs", Naming("../", "-lumora"),
                                "The prefix '../' may not contain '/'"},
                    TNamingCase{"PostfixClimbs", Naming("", "/../../zz"), "The postfix '/../../zz'"},
                    TNamingCase{"Subfolder", Naming("", "", "Lumora"), ""},
                    TNamingCase{"SubfolderEmpty", Naming("", "", ""), "The subfolder name is empty"},
                    TNamingCase{"SubfolderDot", Naming("", "", "."), "'.' names no subfolder"},
                    TNamingCase{"SubfolderDotDot", Naming("", "", ".."), "'..' names no subfolder"},
                    TNamingCase{"SubfolderAbsolute", Naming("", "", "/abs"), "may not contain '/'"},
                    TNamingCase{"SubfolderEscapes", Naming("", "", "../escape"), "may not contain '/'"},
                    TNamingCase{"ReplaceNamesNothing",
                                [] {
                                    // The same empty names that SubfolderEmpty refuses; they pass
                                    // here because replacing an original makes no new name.
                                    TJobOptions replace = Naming("", "", "");
                                    replace.Output = TOutputMode::ReplaceOriginal;
                                    return replace;
                                }(),
                                ""}),
    [](const testing::TestParamInfo<TNamingCase>& naming) { return naming.param.Name; });

TEST(PlanDestinations, RefusesACopyOntoAnyPictureOfTheBatchAndASecondPictureForOneDestination) {
    TTempFolder folder;
    const std::string jpeg = folder.Write("x.jpg", {1});
    const std::string png = folder.Write("x.png", {2});
    const std::string done = folder.Write("y-lumora.jpg", {3}); // a picture that is also y.png's copy
    const std::string y = folder.Write("y.png", {4});
    // The target is relative to the link's own folder, so the link leads to the x.jpg written
    // above.
    std::filesystem::create_symlink("x.jpg", folder / "link.jpg");
    std::filesystem::create_directory(folder / "sub");
    // A second spelling of x.png; the folder sub has to exist for the path to lead there.
    const std::string dotted = folder.Path() + "/sub/../x.png";

    // x.jpg and x.png both become x-lumora.jpg, so the first in the list gets it and the later
    // ones are refused, the dotted path too. y.png would become y-lumora.jpg, which is itself a
    // picture of the batch; it is refused although that picture comes after it in the list.
    const auto plan = PlanDestinations({jpeg, png, dotted, y, done}, TJobOptions());
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0].Path, folder / "x-lumora.jpg");
    EXPECT_EQ(plan[0].Refusal, "");
    EXPECT_EQ(plan[1].Refusal, "not written: its result would go to '" + (folder / "x-lumora.jpg") +
                                   "', where the result of '" + jpeg + "' goes");
    EXPECT_NE(plan[2].Refusal.find("where the result of '" + jpeg + "' goes"), std::string::npos);
    EXPECT_EQ(plan[3].Refusal, "not written: its copy '" + (folder / "y-lumora.jpg") +
                                   "' would overwrite the original '" + done + "'");
    // The picture that y.png would have overwritten is not refused itself.
    EXPECT_EQ(plan[4].Refusal, "");

    // A subfolder that leads back to the picture's own folder would put the copy on the original.
    std::filesystem::create_directory_symlink(".", folder / "Back");
    // With no prefix or postfix the copy keeps its name, so Back/x.jpg is x.jpg itself. One
    // picture is enough here: its own original is protected too.
    const auto back = PlanDestinations({jpeg}, Naming("", "", "Back"));
    EXPECT_NE(back[0].Refusal.find("would overwrite the original '" + jpeg + "'"), std::string::npos);

    // Replacing: every picture is its own destination, once; a second path of the same file is refused.
    TJobOptions replace;
    replace.Output = TOutputMode::ReplaceOriginal;
    // x.jpg and x.png no longer clash, since each result stays at its picture's path; the link is
    // refused because it leads to the x.jpg already planned.
    const auto replaced = PlanDestinations({jpeg, png, folder / "link.jpg"}, replace);
    EXPECT_EQ(replaced[0].Path, jpeg);
    EXPECT_EQ(replaced[0].Refusal, "");
    EXPECT_EQ(replaced[1].Refusal, "");
    EXPECT_EQ(replaced[2].Refusal,
              "not written: it is the same file as '" + jpeg + "', which is replaced once already");
}
