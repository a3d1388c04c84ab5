#include "tests/cli/BatchRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumora::test;

namespace {

// A folder of two photos and a list naming both, with every other kind of path a forgotten or mistyped
// report name can reach.
class TBatchFolder {
  public:
    TBatchFolder() {
        namespace fs = std::filesystem;
        for (const char* photo : {"a.jpg", "b.jpg"})
            fs::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/exif-org_sony-d700.jpg", FFolder / photo);
        FFolder.Write("list", {'a', '.', 'j', 'p', 'g', '\n', 'b', '.', 'j', 'p', 'g', '\n'});
        FFolder.Write("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
        fs::create_directory(FFolder / "folder");
        fs::create_symlink("a.jpg", FFolder / "link-to-a");
        fs::create_hard_link(FFolder / "b.jpg", FFolder / "hard-link-to-b");
        fs::create_symlink("nowhere", FFolder / "dangling");
        ::mkfifo((FFolder / "fifo").c_str(), 0600);
    }
    const std::string& Path() const { return FPath; }

  private:
    TTempFolder FFolder;
    const std::string FPath = FFolder.Path();
};

std::vector<QJsonObject> ReportLines(const std::string& path) {
    std::vector<QJsonObject> lines;
    const auto bytes = ReadAll(path);
    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).split('\n'))
        if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    return lines;
}

} // namespace

// A report may never land on a file the batch reads or writes, any shard's, nor on a file that is not a
// report of ours, nor on anything but a regular file: the command is refused (exit 2) before any file is
// opened for writing or any picture read, and every file stays byte for byte. A FIFO with no reader does not
// hold the run up.
TEST(ReportFile, NeverTakesTheBatchsOwnOrAForeignFile) {
    struct TCase {
        QStringList Arguments;
        std::string Message;
    };
    const std::string givesItsOwn = ": give the report a name of its own";
    const std::string foreign = "is a file that is not a report of lumora-batch; it is kept";
    const TCase cases[] = {
        {{"--report", "a.jpg", "b.jpg"}, "--report 'a.jpg' " + foreign}, // --report *.jpg
        {{"--report", "b.jpg", "a.jpg", "b.jpg"}, "--report 'b.jpg' is the picture 'b.jpg' of the list"},
        {{"--report", "a-lumora.jpg", "a.jpg"}, "is where the result of 'a.jpg' goes" + givesItsOwn},
        {{"--files-from", "list", "--shard", "0/2", "--report", "b.jpg"},
         "is the picture 'b.jpg' of the list"},
        {{"--files-from", "list", "--shard", "0/2", "--report", "b-web.jpg", "--postfix", "-web"},
         "is where the result of 'b.jpg' goes"},
        {{"--files-from", "list", "--report", "list"}, "--report 'list' is the list of pictures 'list'"},
        {{"--report", "link-to-a", "a.jpg"}, "--report 'link-to-a' is the picture 'a.jpg' of the list"},
        {{"--report", "hard-link-to-b", "b.jpg"}, "is the picture 'b.jpg' of the list"},
        {{"--report", "notes.txt", "a.jpg"}, "--report 'notes.txt' " + foreign},
        {{"--report", "folder", "a.jpg"}, "--report 'folder' is a folder, not a regular file"},
        {{"--report", "fifo", "a.jpg"}, "--report 'fifo' is a FIFO, not a regular file"},
        {{"--report", "/dev/stdout", "a.jpg"}, "is a FIFO, not a regular file"}, // a pipe to the test
        {{"--report", "/dev/null", "a.jpg"}, "is a device, not a regular file"},
        {{"--report", "dangling", "a.jpg"}, "is a symbolic link to a file that is not there"},
        {{"--report", "no/report.jsonl", "a.jpg"}, "cannot write the report 'no/report.jsonl': No such file"},
        {{"--replace", "--report", "a.jpg", "a.jpg"}, "is the picture 'a.jpg' of the list"},
    };
    for (const TCase& c : cases) {
        const std::string label = c.Arguments.join(' ').toStdString();
        const TBatchFolder folder;
        const auto before = FilesIn(folder.Path());
        const TRun run = RunBatch(c.Arguments, folder.Path(), 20000);
        EXPECT_EQ(run.ExitCode, 2) << label << "\n" << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << label << "\n" << run.Err;
        EXPECT_EQ(run.Out, "") << label;
        EXPECT_EQ(FilesIn(folder.Path()), before) << label;
    }
}

// An earlier report is replaced, a new file made; either lists the run's pictures and nothing else.
TEST(ReportFile, ReplacesAnEarlierReportOrMakesANewOne) {
    const TBatchFolder folder;
    const std::string report = folder.Path() + "/report.jsonl";
    for (const char* picture : {"a.jpg", "b.jpg"}) {
        const TRun run = RunBatch({"--report", "report.jsonl", picture}, folder.Path());
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const std::vector<QJsonObject> lines = ReportLines(report);
        ASSERT_EQ(lines.size(), 1u) << picture;
        EXPECT_EQ(lines[0]["source"].toString(), picture);
        EXPECT_EQ(lines[0]["status"].toString(), "written");
    }
    // A file of lines of ours whose last line a full disk cut short is an earlier report too.
    std::filesystem::resize_file(report, 5);
    EXPECT_EQ(RunBatch({"--report", "report.jsonl", "a.jpg"}, folder.Path()).ExitCode, 0);
    EXPECT_EQ(ReportLines(report).size(), 1u);
}

// A replaced original's line names where it now lies in the Trash, whole; without a backup there is none.
TEST(ReportFile, NamesWhereAReplacedOriginalWent) {
    const TBatchFolder folder;
    const TEnvironmentIn dataHome("XDG_DATA_HOME", folder.Path() + "/data"); // the home trash, on this volume
    const auto original = ReadAll(folder.Path() + "/a.jpg");
    TRun run = RunBatch({"--replace", "--report", "report.jsonl", "a.jpg"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<QJsonObject> lines = ReportLines(folder.Path() + "/report.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    const std::string trashed = lines[0]["trashed"].toString().toStdString();
    EXPECT_EQ(trashed.rfind(folder.Path() + "/data/Trash/files/", 0), 0u) << trashed;
    EXPECT_EQ(ReadAll(trashed), original);

    run = RunBatch({"--replace", "--no-trash", "--report", "report.jsonl", "b.jpg"}, folder.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    lines = ReportLines(folder.Path() + "/report.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["status"].toString(), "written");
    EXPECT_FALSE(lines[0].contains("trashed"));
    EXPECT_EQ(NamesIn(folder.Path() + "/data/Trash/files"), std::vector<std::string>{"a.jpg"});
}
