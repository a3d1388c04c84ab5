#include "pipeline/formats/PictureReader.h"
#include "tests/packaging/InstalledTree.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <filesystem>
#include <set>

using namespace lumora::test;

namespace {

std::set<std::string> ListValues(const std::string& list) {
    std::set<std::string> values;
    for (const QString& value : Q(list).split(';', Qt::SkipEmptyParts))
        values.insert(value.toStdString());
    return values;
}

} // namespace

using DesktopEntry = TInstalledTree;

TEST_F(DesktopEntry, PassesTheValidatorWithoutRemarks) {
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const TProgramRun validation = RunProgram("desktop-file-validate", {Q(DesktopEntryPath())});
    EXPECT_EQ(validation.ExitCode, 0);
    EXPECT_EQ(validation.Out + validation.Err, "");
}

// File managers start the command with the chosen or dropped files as plain paths, which is what the
// window takes on its command line.
TEST_F(DesktopEntry, StartsTheInstalledWindowWithTheFiles) {
    const QStringList exec = Q(ReadDesktopEntry(DesktopEntryPath())["Exec"]).split(' ');
    ASSERT_EQ(exec.size(), 2);
    EXPECT_EQ(exec[1], "%F");
    const std::filesystem::path program = Path("bin/" + exec[0].toStdString());
    ASSERT_TRUE(std::filesystem::is_regular_file(program)) << program;
    EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::others_exec,
              std::filesystem::perms::none);
}

TEST_F(DesktopEntry, IconIsInTheHicolorThemeAtEveryUsualSize) {
    const std::string icon = ReadDesktopEntry(DesktopEntryPath())["Icon"];
    ASSERT_FALSE(icon.empty());
    const std::string theme = Path("share/icons/hicolor/");
    EXPECT_TRUE(std::filesystem::is_regular_file(theme + "scalable/apps/" + icon + ".svg"));
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string sizeFolder = std::to_string(side) + "x" + std::to_string(side);
        QImageReader reader(Q(theme + sizeFolder + "/apps/" + icon + ".png"), "png");
        EXPECT_EQ(reader.size(), QSize(side, side))
            << sizeFolder << ": " << reader.errorString().toStdString();
    }
}

// The desktop offers "Open with Lumora" for the picture types whose files the loader reads: each listed type
// is one the MIME database knows under that very name and has an extension the loader reads, and every image
// type with such an extension is listed (".vst" is also a Visio template's, not a picture). Folders are not
// offered: listed, Lumora would become the program that opens every folder; they still come by a drop, the
// open dialog and the command line.
TEST_F(DesktopEntry, OffersToOpenEveryPictureTypeTheLoaderReadsAndNoFolders) {
    const std::set<std::string> listed = ListValues(ReadDesktopEntry(DesktopEntryPath())["MimeType"]);
    EXPECT_FALSE(listed.contains("inode/directory"));
    const auto readable = [](const QString& suffix) {
        return lumora::HasPictureDecoder(suffix.toStdString());
    };
    const QMimeDatabase database;
    for (const std::string& name : listed) {
        const QMimeType type = database.mimeTypeForName(Q(name));
        EXPECT_EQ(type.name().toStdString(), name) << "not a type of the MIME database, or an alias of one";
        const QStringList suffixes = type.suffixes();
        EXPECT_TRUE(std::any_of(suffixes.begin(), suffixes.end(), readable))
            << name << " has no extension that the loader reads";
    }
    for (const QMimeType& type : database.allMimeTypes()) {
        const std::string name = type.name().toStdString();
        if (!name.starts_with("image/")) continue;
        for (const QString& suffix : type.suffixes()) {
            if (!readable(suffix)) continue;
            EXPECT_TRUE(listed.contains(name)) << name << " (." << suffix.toStdString() << ") is not offered";
        }
    }
}
