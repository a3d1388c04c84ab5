#include "tests/cli/BatchRun.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumora::test;

namespace fs = std::filesystem;

namespace {

// The pictures of a folder tree, as a script writer hands it over: p holds two pictures, the copy of one
// from an earlier run, a note, subfolders at two depths, a hidden one, one named like a naming's subfolder
// and a link to a folder.
void MakePictureTree(const TTempFolder& folder) {
    for (const char* subfolder : {"p/sub/deep", "p/.hidden", "p/out"})
        fs::create_directories(folder / subfolder);
    for (const char* picture :
         {"p/a.png", "p/B.png", "p/sub/c.png", "p/sub/deep/d.png", "p/.hidden/e.png", "p/out/f.png"})
        MakePng(folder, picture);
    fs::copy_file(folder / "p/a.png", folder / "p/a-lumora.jpg");
    folder.Write("p/notes.txt", {'x'});
    fs::create_directory_symlink("sub", folder / "p/linked");
}

std::string Lines(const std::vector<std::pair<std::string, std::string>>& results) {
    std::string lines;
    for (const auto& [source, destination] : results)
        lines += source + "\t" + destination + "\n";
    return lines;
}

} // namespace

// A folder stands for the pictures directly in it, sorted by name, in its place in the list; --recursive
// takes its subfolders after them. The copies an earlier run wrote with this run's naming are left out
// without a word, and so is the subfolder that the naming writes into: run again, the list is the same.
TEST(LumoraBatchInputs, AFolderStandsForItsPicturesAndRecursiveForItsSubfolders) {
    struct TCase {
        QStringList Arguments;
        std::vector<std::pair<std::string, std::string>> Written;
    };
    const TCase cases[] = {
        {{"p"}, {{"p/a.png", "p/a-lumora.jpg"}, {"p/B.png", "p/B-lumora.jpg"}}},
        {{"p/sub", "p/a.png"}, {{"p/sub/c.png", "p/sub/c-lumora.jpg"}, {"p/a.png", "p/a-lumora.jpg"}}},
        {{"-r", "p"},
         {{"p/a.png", "p/a-lumora.jpg"},
          {"p/B.png", "p/B-lumora.jpg"},
          {"p/out/f.png", "p/out/f-lumora.jpg"},
          {"p/sub/c.png", "p/sub/c-lumora.jpg"},
          {"p/sub/deep/d.png", "p/sub/deep/d-lumora.jpg"}}},
        // The earlier copy is none of this naming's: it is a picture like any other.
        {{"--recursive", "--subfolder", "out", "p/"},
         {{"p/a-lumora.jpg", "p/out/a-lumora.jpg"},
          {"p/a.png", "p/out/a.jpg"},
          {"p/B.png", "p/out/B.jpg"},
          {"p/sub/c.png", "p/sub/out/c.jpg"},
          {"p/sub/deep/d.png", "p/sub/deep/out/d.jpg"}}},
    };
    for (const TCase& c : cases) {
        const std::string label = c.Arguments.join(' ').toStdString();
        const TTempFolder folder;
        MakePictureTree(folder);
        for (const char* run : {"first run", "run again"}) {
            const TRun done = RunBatch(c.Arguments, folder.Path());
            EXPECT_EQ(done.ExitCode, 0) << label << ", " << run << "\n" << done.Err;
            EXPECT_EQ(done.Out, Lines(c.Written)) << label << ", " << run;
            EXPECT_EQ(done.Err, "") << label << ", " << run;
        }
        for (const auto& [source, destination] : c.Written)
            EXPECT_TRUE(IsJpegFile(folder / destination)) << label << ": " << destination;
    }
}

TEST(LumoraBatchInputs, AFolderThatCannotBeReadEndsTheRunBeforeAnyPicture) {
    const TTempFolder folder;
    MakePictureTree(folder);
    fs::permissions(folder / "p/sub/deep", fs::perms::none);
    if (::access((folder / "p/sub/deep").c_str(), R_OK) == 0) GTEST_SKIP() << "running as root";
    const TRun run = RunBatch({"-r", "p"}, folder.Path());
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "lumora-batch: cannot read the folder 'p/sub/deep': Permission denied\n");
    EXPECT_FALSE(fs::exists(folder / "p/B-lumora.jpg"));
}

// A list's line ends at LF or CR LF; a name that ends in CR needs -0. Names that end with NUL, read as lines,
// refuse the list before any picture is read.
TEST(LumoraBatchInputs, ListLinesEndAtLfOrCrLfAndANulAsksForMinus0) {
    struct TCase {
        std::string List;
        QStringList Options;
        int ExitCode;
        std::string Out, Err;
    };
    const std::string both = "a.png\ta-lumora.jpg\nb.png\tb-lumora.jpg\n";
    const TCase cases[] = {
        {"a.png\r\nb.png\r\n", {}, 0, both, ""},
        {"a.png\nb.png", {}, 0, both, ""},
        {std::string("a.png\0b.png\0", 12), {"-0"}, 0, both, ""},
        {std::string("a.png\0b.png\0", 12),
         {},
         2,
         "",
         "lumora-batch: cannot read the list of pictures 'list': line 1 holds a NUL byte; a list whose names "
         "end "
         "with NUL (as find -print0 writes them) needs -0\n"},
        {std::string("a.png\r\0", 7),
         {"--null"},
         1,
         "",
         "lumora-batch: a.png\\x0D: Unknown picture file extension (.png\\x0D)\n"},
    };
    for (const TCase& c : cases) {
        const TTempFolder folder;
        MakePng(folder, "a.png");
        MakePng(folder, "b.png");
        folder.Write("list", std::vector<uint8_t>(c.List.begin(), c.List.end()));
        const TRun run = RunBatch(c.Options + QStringList{"--files-from", "list"}, folder.Path());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.List;
        EXPECT_EQ(run.Out, c.Out) << c.List;
        EXPECT_EQ(run.Err, c.Err) << c.List;
        EXPECT_EQ(fs::exists(folder / "a-lumora.jpg"), !c.Out.empty()) << c.List;
    }
}

// No name can steer the terminal from a message: its control characters show as \xNN, as bytes that are not
// UTF-8 do. Result lines keep the names' bytes for scripts in a pipe, and escape them on a terminal.
TEST(LumoraBatchInputs, ControlCharactersInNamesAreEscaped) {
    const std::pair<std::string, std::string> damaged[] = {
        {"esc\x1B[31m.png", "esc\\x1B[31m.png"},
        {"cr\r.png", "cr\\x0D.png"},
        {"nl\n.png", "nl\\x0A.png"},
        {"tab\t.png", "tab\\x09.png"},
        {"del\x7F.png", "del\\x7F.png"},
        {"csi\xC2\x9B.png", "csi\\xC2\\x9B.png"},
        {"caf\xC3\xA9.png", "caf\xC3\xA9.png"},
    };
    const TTempFolder folder;
    QStringList arguments;
    for (const auto& [name, shown] : damaged)
        arguments << Q(folder.Write(name, {'x'}));
    const std::string good = "clear\x1B[2J.png";
    arguments << Q(MakePng(folder, good));

    const TRun run = RunBatch(arguments);
    EXPECT_EQ(run.ExitCode, 1);
    for (const auto& [name, shown] : damaged)
        EXPECT_NE(run.Err.find("lumora-batch: " + (folder / shown) + ": "), std::string::npos) << shown;
    for (const char raw : {'\x1B', '\r', '\t', '\x7F', '\x9B'})
        EXPECT_EQ(run.Err.find(raw), std::string::npos) << int(raw);
    EXPECT_EQ(run.Err.find("\n.png"), std::string::npos);
    EXPECT_EQ(run.Out, (folder / good) + "\t" + (folder / "clear\x1B[2J-lumora.jpg") + "\n");

    // script gives the program a pseudo-terminal; a container without /dev/pts cannot have one.
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pseudo-terminal here (script from bsdutils, and /dev/pts, are needed)";
    QProcess terminal;
    terminal.setWorkingDirectory(Q(folder.Path()));
    terminal.start("script", {"-qfec", QString("'%1' '%2'").arg(LUMORA_BATCH_EXE, Q(good)), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    const std::string shown = terminal.readAllStandardOutput().toStdString();
    EXPECT_NE(shown.find("clear\\x1B[2J.png\tclear\\x1B[2J-lumora.jpg"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1B[2J"), std::string::npos) << shown;
}

// The second naming of a file, by whatever path, is passed over with a note: not a failure, and never a
// second result. The report lists it as skipped, with the note.
TEST(LumoraBatchInputs, AFileNamedTwiceIsPassedOverWithANote) {
    struct TCase {
        QStringList Arguments;
        std::vector<std::pair<std::string, std::string>> Written;
        std::string Again, First; // the later naming, and the first
    };
    const TCase cases[] = {
        {{"d/a.png", "./d/a.png"}, {{"d/a.png", "d/a-lumora.jpg"}}, "./d/a.png", "d/a.png"},
        {{"hard.png", "d"},
         {{"hard.png", "hard-lumora.jpg"}, {"d/a.png", "d/a-lumora.jpg"}},
         "d/b.png",
         "hard.png"},
        {{"link.png", "--files-from", "list"}, {{"link.png", "link-lumora.jpg"}}, "d/../d/a.png", "link.png"},
        {{"--replace", "--no-trash", "d/a.png", "d/../d/a.png"},
         {{"d/a.png", "d/a.png"}},
         "d/../d/a.png",
         "d/a.png"},
    };
    for (const TCase& c : cases) {
        const std::string label = c.Arguments.join(' ').toStdString();
        const TTempFolder folder;
        fs::create_directory(folder / "d");
        MakePng(folder, "d/a.png");
        MakePng(folder, "d/b.png");
        fs::create_hard_link(folder / "d/b.png", folder / "hard.png");
        fs::create_symlink("d/a.png", folder / "link.png");
        folder.Write("list", {'d', '/', '.', '.', '/', 'd', '/', 'a', '.', 'p', 'n', 'g', '\n'});

        const TRun run = RunBatch(c.Arguments + QStringList{"--report", "report.jsonl"}, folder.Path());
        EXPECT_EQ(run.ExitCode, 0) << label << "\n" << run.Err;
        EXPECT_EQ(run.Out, Lines(c.Written)) << label;
        const std::string note = "passed over: this file was named before, as '" + c.First + "'";
        EXPECT_EQ(run.Err, "lumora-batch: note: " + c.Again + ": " + note + "\n") << label;
        const auto report = ReadAll(folder / "report.jsonl");
        const std::string lines(report.begin(), report.end());
        EXPECT_NE(
            lines.find("{\"source\":\"" + c.Again + "\",\"status\":\"skipped\",\"note\":\"" + note + "\""),
            std::string::npos)
            << label << "\n"
            << lines;
    }
}
