/*
 * Checks the installed metainfo file against the tree around it, once with the AppStream validator
 * and once by reading its XML. ElementTexts collects the launchable and binary elements, which are
 * then compared with the desktop entry and the programs really installed.
 */
#include "tests/packaging/InstalledTree.h"

#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <filesystem>
#include <set>

using namespace lumora::test;

namespace {

// The texts of the elements with that name, each with its "type" attribute.
std::vector<std::pair<std::string, std::string>> ElementTexts(const std::string& path,
                                                              const QString& element) {
    QFile file(Q(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    std::vector<std::pair<std::string, std::string>> texts;
    QXmlStreamReader xml(&file);
    // The loop also ends at malformed XML, since atEnd() is true after an error; the check of
    // hasError() below keeps a half-read file from passing.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != element) continue;
        const QString type = xml.attributes().value("type").toString(); // before the text moves past it
        // Reads on to the element's end tag. A child element inside it counts as an error, so
        // these elements must hold plain text.
        texts.emplace_back(type.toStdString(), xml.readElementText().toStdString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

} // namespace

using Metainfo = TInstalledTree;

// validate-tree also checks that the desktop entry the metainfo launches is installed beside it.
TEST_F(Metainfo, PassesTheValidatorInTheInstalledTree) {
    if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
    const TProgramRun validation = RunProgram("appstreamcli", {"validate-tree", "--no-net", Q(Path(""))});
    EXPECT_EQ(validation.ExitCode, 0) << validation.Out << validation.Err;
}

TEST_F(Metainfo, LaunchesTheInstalledDesktopEntryAndProvidesEveryInstalledProgram) {
    const auto launchables = ElementTexts(MetainfoPath(), "launchable");
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(launchables.size(), 1u);
    EXPECT_EQ(launchables[0].first, "desktop-id");
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("share/applications/" + launchables[0].second)));

    std::set<std::string> provided, installed;
    for (const auto& [type, binary] : ElementTexts(MetainfoPath(), "binary"))
        provided.insert(binary);
    for (const auto& program : std::filesystem::directory_iterator(Path("bin")))
        installed.insert(program.path().filename().string());
    // Equality works both ways: a program that the metainfo leaves out fails, and so does a listed
    // one that is not installed.
    EXPECT_EQ(provided, installed);
}
