#include "pipeline/output/DestinationRule.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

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

struct TNamingCase {
    const char* Name;
    TJobOptions Options;
    const char* Error; // a fragment of the refusal; empty when the naming is fine
};

class NamingOptions : public testing::TestWithParam<TNamingCase> {};

} // namespace

TEST_P(NamingOptions, AreNamesNotPaths) {
    const std::string error = NamingOptionsError(GetParam().Options);
    if (std::string(GetParam().Error).empty())
        EXPECT_EQ(error, "");
    else
        EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
}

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
    std::filesystem::create_symlink("x.jpg", folder / "link.jpg");
    std::filesystem::create_directory(folder / "sub");
    const std::string dotted = folder.Path() + "/sub/../x.png";

    const auto plan = PlanDestinations({jpeg, png, dotted}, TJobOptions());
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].Path, folder / "x-lumora.jpg");
    EXPECT_EQ(plan[0].Refusal, "");
    EXPECT_EQ(plan[1].Refusal, "not written: its result would go to '" + (folder / "x-lumora.jpg") +
                                   "', where the result of '" + jpeg + "' goes");
    EXPECT_NE(plan[2].Refusal.find("where the result of '" + jpeg + "' goes"), std::string::npos);

    // A subfolder that leads back to the picture's own folder would put the copy on the original.
    std::filesystem::create_directory_symlink(".", folder / "Back");
    const auto back = PlanDestinations({jpeg}, Naming("", "", "Back"));
    EXPECT_NE(back[0].Refusal.find("would overwrite the original '" + jpeg + "'"), std::string::npos);

    // Replacing: every picture is its own destination, once; a second path of the same file is refused.
    TJobOptions replace;
    replace.Output = TOutputMode::ReplaceOriginal;
    const auto replaced = PlanDestinations({jpeg, png, folder / "link.jpg"}, replace);
    EXPECT_EQ(replaced[0].Path, jpeg);
    EXPECT_EQ(replaced[0].Refusal, "");
    EXPECT_EQ(replaced[1].Refusal, "");
    EXPECT_EQ(replaced[2].Refusal,
              "not written: it is the same file as '" + jpeg + "', which is replaced once already");
}

namespace {

struct TEarlierResultCase {
    const char* Name;
    std::vector<const char*> Files; // the list, each file made in the folder
    TJobOptions Naming;
    std::vector<const char*> Expected; // per picture: "write", "pass" (an earlier result) or "refuse"
};

class EarlierResults : public testing::TestWithParam<TEarlierResultCase> {};

} // namespace

// A rerun over a folder that holds the copies of a run before finds them in its list: they are passed over
// and written again from their originals, never refused as originals nor processed into copies of copies.
TEST_P(EarlierResults, ArePassedOverAndTheirOriginalsWrittenAgain) {
    TTempFolder folder;
    std::filesystem::create_directory(folder / "Lumora");
    std::vector<std::string> list;
    for (const char* name : GetParam().Files)
        list.push_back(std::filesystem::exists(folder / name) ? folder / name : folder.Write(name, {1}));
    const auto plan = PlanDestinations(list, GetParam().Naming);
    ASSERT_EQ(plan.size(), GetParam().Expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const std::string expected = GetParam().Expected[i];
        const std::string got = !plan[i].PassOver.empty()  ? "pass"
                                : !plan[i].Refusal.empty() ? "refuse"
                                                           : "write";
        EXPECT_EQ(got, expected) << list[i] << ": " << plan[i].Refusal << plan[i].PassOver;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierResults,
    testing::Values(
        TEarlierResultCase{
            "Postfix", {"a.jpg", "a-lumora.jpg", "b.jpg"}, TJobOptions(), {"write", "pass", "write"}},
        TEarlierResultCase{"ResultListedFirst", {"a-lumora.jpg", "a.jpg"}, TJobOptions(), {"pass", "write"}},
        // The copies of copies a faulty run made are passed over as well, and left as they are.
        TEarlierResultCase{"Chain",
                           {"a.jpg", "a-lumora.jpg", "a-lumora-lumora.jpg"},
                           TJobOptions(),
                           {"write", "pass", "pass"}},
        TEarlierResultCase{"Prefix", {"web_a.jpg", "a.png"}, Naming("web_", ""), {"pass", "write"}},
        TEarlierResultCase{
            "Subfolder", {"a.jpg", "Lumora/a.jpg"}, Naming("", "", "Lumora"), {"write", "pass"}},
        // Two pictures for one copy: the first writes it, the second is refused as before.
        TEarlierResultCase{
            "TwoSources", {"a.jpg", "a.png", "a-lumora.jpg"}, TJobOptions(), {"write", "refuse", "pass"}},
        // A file named twice is passed over both times.
        TEarlierResultCase{"ResultNamedTwice",
                           {"a-lumora.jpg", "a.jpg", "a-lumora.jpg"},
                           TJobOptions(),
                           {"pass", "write", "pass"}},
        TEarlierResultCase{"ReplaceHasNone",
                           {"a.jpg", "a-lumora.jpg"},
                           [] {
                               TJobOptions replace;
                               replace.Output = TOutputMode::ReplaceOriginal;
                               return replace;
                           }(),
                           {"write", "write"}}),
    [](const testing::TestParamInfo<TEarlierResultCase>& naming) { return naming.param.Name; });

TEST(ExistingForeignDestinations, NamesOnlyCopiesOntoFilesOutsideTheBatch) {
    TTempFolder folder;
    const std::string a = folder.Write("a.jpg", {1});
    const std::string b = folder.Write("b.jpg", {2});
    const std::string c = folder.Write("c.jpg", {3});
    folder.Write("a-lumora.jpg", {4}); // a file the batch did not make, and not in the list
    const std::string earlier = folder.Write("b-lumora.jpg", {5});
    std::vector<std::string> list{a, b, earlier, c};
    auto plan = PlanDestinations(list, TJobOptions());
    const std::vector<size_t> existing = ExistingForeignDestinations(list, plan);
    EXPECT_EQ(existing, std::vector<size_t>{0});

    KeepExistingDestinations(plan, existing);
    EXPECT_NE(plan[0].PassOver.find("a-lumora.jpg' was there already and was kept"), std::string::npos);
    EXPECT_EQ(plan[1].PassOver, "");

    TJobOptions replace;
    replace.Output = TOutputMode::ReplaceOriginal;
    EXPECT_TRUE(ExistingForeignDestinations(list, PlanDestinations(list, replace)).empty());
}

namespace {

struct TOutputFolderCase {
    const char* Name;
    std::vector<const char*> Files; // the list, each file made in the temporary folder
    TJobOptions Naming;             // the output folder is given relative to the temporary folder
    std::vector<const char*>
        Expected; // per picture: the destination relative to the folder, or "refuse"/"pass"
};

TJobOptions InFolder(const char* folder, TJobOptions naming) {
    naming.OutputFolder = folder;
    return naming;
}

class OutputFolder : public testing::TestWithParam<TOutputFolderCase> {};

} // namespace

// Copies gathered from several folders into one keep off every picture of the batch, and of two that would
// take one name the first in the list is written: the plan says so before anything is written.
TEST_P(OutputFolder, KeepsCopiesOffThePicturesAndApart) {
    TTempFolder folder;
    for (const char* sub : {"x", "y", "out"})
        std::filesystem::create_directory(folder / sub);
    std::vector<std::string> list;
    for (const char* name : GetParam().Files)
        list.push_back(std::filesystem::exists(folder / name) ? folder / name : folder.Write(name, {1}));
    TJobOptions options = GetParam().Naming;
    options.OutputFolder = folder / options.OutputFolder;
    ASSERT_EQ(NamingOptionsError(options), "");
    const auto plan = PlanDestinations(list, options);
    ASSERT_EQ(plan.size(), GetParam().Expected.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const std::string got = !plan[i].PassOver.empty()  ? "pass"
                                : !plan[i].Refusal.empty() ? "refuse"
                                                           : plan[i].Path.substr(folder.Path().size() + 1);
        EXPECT_EQ(got, GetParam().Expected[i]) << list[i] << ": " << plan[i].Refusal << plan[i].PassOver;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFolder,
    testing::Values(
        TOutputFolderCase{"Postfix",
                          {"x/a.jpg", "y/b.png"},
                          InFolder("out", TJobOptions()),
                          {"out/a-lumora.jpg", "out/b-lumora.jpg"}},
        TOutputFolderCase{"OneNameFromTwoFolders",
                          {"x/a.jpg", "y/a.jpg", "y/a.png"},
                          InFolder("out", TJobOptions()),
                          {"out/a-lumora.jpg", "refuse", "refuse"}},
        TOutputFolderCase{
            "NamesKept", {"x/a.jpg", "y/b.png"}, InFolder("out", Naming("", "")), {"out/a.jpg", "out/b.jpg"}},
        TOutputFolderCase{"SubfolderOfTheFolder",
                          {"x/a.jpg"},
                          InFolder("out", Naming("", "", "Lumora")),
                          {"out/Lumora/a.jpg"}},
        TOutputFolderCase{"OntoItsOwnOriginal",
                          {"x/a.jpg", "x/b.png"},
                          InFolder("x", Naming("", "")),
                          {"refuse", "x/b.jpg"}},
        // A picture already in the folder under a kept name may be a photo of the user's: never overwritten.
        TOutputFolderCase{"OntoAnotherPictureOfTheBatch",
                          {"x/a.jpg", "out/a.jpg"},
                          InFolder("out", Naming("", "")),
                          {"refuse", "refuse"}},
        // A name only the naming gives is an earlier run's copy, written again from its picture.
        TOutputFolderCase{"EarlierCopy",
                          {"x/a.jpg", "out/a-lumora.jpg"},
                          InFolder("out", TJobOptions()),
                          {"out/a-lumora.jpg", "pass"}}),
    [](const testing::TestParamInfo<TOutputFolderCase>& c) { return std::string(c.param.Name); });
