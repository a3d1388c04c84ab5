/*
 * Checks the installed manual pages against the installed programs: each program in bin needs a
 * compressed page of its name, and the page of lumora-batch must mention the version and options
 * that the program itself prints.
 */
#include "tests/packaging/InstalledTree.h"

#include <QRegularExpression>
#include <filesystem>

using namespace lumora::test;

using ManualPage = TInstalledTree;

TEST_F(ManualPage, ExistsForEveryInstalledProgram) {
    for (const auto& program : std::filesystem::directory_iterator(Path("bin"))) {
        const std::string name = program.path().filename().string();
        EXPECT_TRUE(std::filesystem::is_regular_file(Path("share/man/man1/" + name + ".1.gz"))) << name;
    }
}

// The page is made from the installed program's own --help and --version, so nothing the program
// offers may be missing from it.
TEST_F(ManualPage, DescribesEveryOptionOfTheInstalledProgram) {
    const std::string page = Path("share/man/man1/lumora-batch.1.gz");
    const QString program = Q(Path("bin/lumora-batch"));
    const TProgramRun help = RunProgram(program, {"--help"});
    const TProgramRun version = RunProgram(program, {"--version"});
    ASSERT_EQ(help.ExitCode, 0);
    ASSERT_EQ(version.ExitCode, 0);

    // Unpacks to standard output, which leaves the installed page as it is.
    const TProgramRun unpacked = RunProgram("gzip", {"-dc", Q(page)});
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Err;
    // Roff writes a plain hyphen as "\-".
    const QString text = Q(unpacked.Out).replace("\\-", "-");
    EXPECT_TRUE(text.contains(Q(version.Out).trimmed())) << "the page is of another version";
    EXPECT_TRUE(text.contains(".SH EXAMPLES"));
    // Takes the long options out of the help text: from "--settings" followed by a space or "=" it
    // captures just "--settings". The two hyphens are why the page's "\-" had to be turned back
    // first.
    const QRegularExpression option("--[a-z][a-z-]*");
    for (const QRegularExpressionMatch& match : option.globalMatch(Q(help.Out)))
        EXPECT_TRUE(text.contains(match.captured())) << match.captured().toStdString();
}
