#include "pipeline/output/DestFileName.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

enum class TMode { NameDiff, PlaceFolder, Replace };

struct TNamingCase {
    TMode Mode;
    std::string Prefix, Postfix, Folder;
    std::string Source, Expected;
};

TJobOptions OptionsFor(const TNamingCase& c) {
    TJobOptions options;
    options.Output = c.Mode == TMode::Replace ? TOutputMode::ReplaceOriginal : TOutputMode::CreateCopy;
    options.Naming = c.Mode == TMode::PlaceFolder ? TCopyNaming::Subfolder : TCopyNaming::OtherName;
    options.Prefix = c.Prefix;
    options.Postfix = c.Postfix;
    options.PlaceFolderName = c.Folder;
    return options;
}

class DestFileName : public testing::TestWithParam<TNamingCase> {};

} // namespace

TEST_P(DestFileName, FollowsTheNamingRules) {
    const TNamingCase& c = GetParam();
    EXPECT_EQ(GetDestFileName(c.Source, OptionsFor(c)), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DestFileName,
    testing::Values(
        // Defaults, in each mode.
        TNamingCase{TMode::NameDiff, "", "-lumora", "Lumora", "/Photos/IMG_0012.JPG",
                    "/Photos/IMG_0012-lumora.jpg"},
        TNamingCase{TMode::PlaceFolder, "", "-lumora", "Lumora", "/Photos/IMG_0012.JPG",
                    "/Photos/Lumora/IMG_0012.jpg"},
        TNamingCase{TMode::Replace, "", "-lumora", "Lumora", "/Photos/scan.png", "/Photos/scan.png"},
        // Prefix and postfix are used exactly as typed.
        TNamingCase{TMode::NameDiff, "web ", " Final", "x", "/a/b/c.jpeg", "/a/b/web c Final.jpg"},
        // Empty prefix and postfix: photo.jpg names itself, photo.jpeg gets a second file.
        TNamingCase{TMode::NameDiff, "", "", "", "/p/photo.jpg", "/p/photo.jpg"},
        TNamingCase{TMode::NameDiff, "", "", "", "/p/photo.jpeg", "/p/photo.jpg"},
        // No extension, several dots, a dot only in a folder name.
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "/p/scan", "/p/scan-lumora.jpg"},
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "/p/a.b.png", "/p/a.b-lumora.jpg"},
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "/p.d/scan", "/p.d/scan-lumora.jpg"},
        // A bare file name gets its copy in the working folder.
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "photo.png", "photo-lumora.jpg"},
        TNamingCase{TMode::PlaceFolder, "", "", "Lumora", "photo.png", "Lumora/photo.jpg"},
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "sub/photo.png", "sub/photo-lumora.jpg"},
        // A file in the root keeps the root as its folder, with exactly one separator.
        TNamingCase{TMode::NameDiff, "", "-lumora", "", "/photo.JPG", "/photo-lumora.jpg"},
        TNamingCase{TMode::PlaceFolder, "", "", "Lumora", "/photo.JPG", "/Lumora/photo.jpg"},
        // An empty subfolder name puts the copy in the source's own folder; separators are not doubled.
        TNamingCase{TMode::PlaceFolder, "", "", "", "/Photos/IMG.png", "/Photos/IMG.jpg"},
        TNamingCase{TMode::PlaceFolder, "", "", "out/", "/Photos/IMG.png", "/Photos/out/IMG.jpg"},
        // Replace mode keeps the source's own extension and case.
        TNamingCase{TMode::Replace, "", "", "", "/p/IMG.JPEG", "/p/IMG.JPEG"}));
