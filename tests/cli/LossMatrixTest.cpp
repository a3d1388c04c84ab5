#include "tests/cli/LossMatrixChecks.h"
#include "tests/cli/LossMatrixFolder.h"
#include "tests/cli/LossMatrixPlan.h"
#include "tests/cli/LossMatrixRun.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>

// The loss matrix: lumora-batch run over one folder of pictures, earlier results, unrelated files, a list and
// a FIFO, under every naming, with and without the stored settings (Replace original chosen), over the list
// in parts, with and without --skip-existing and a report. After each run, by checksum, nothing has changed
// but the planned destinations, every replaced original lies whole in the Trash (unless the user chose no
// backup), and the report tells each picture's fate. A report the command line may not write is refused
// before anything is written.

using namespace lumora::test;

namespace {

std::vector<uint8_t> TinyJpeg(QRgb colour) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(3, 4, qRgb(255, 255, 255)); // something for the colour stretch to stretch
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> CutShort(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The pictures of the list file, named as find names them. In two parts, each earlier result lies in the
// other part than its original, and the damaged picture in part 0.
const std::vector<std::string> kListed = {"./a.jpg", "./a-lumora.jpg", "./b.jpg",
                                          "./c.jpg", "./d.jpg",        "./Lumora/a.jpg"};

std::string ListText() {
    std::string text;
    for (const std::string& name : kListed)
        text += name + "\n";
    return text;
}

// Originals two days old; a.jpg's earlier results, of the default naming and of the subfolder Lumora, one day
// old, so that --skip-existing finds them up to date. d.jpg is cut short and always fails. Beside them a FIFO
// and a link to a picture, for reports that must be refused.
const TFolderTemplate& LossFolder() {
    static const TFolderTemplate folder({{"a.jpg", TinyJpeg(qRgb(190, 40, 40)), 2},
                                         {"b.jpg", TinyJpeg(qRgb(40, 190, 40)), 2},
                                         {"c.jpg", TinyJpeg(qRgb(40, 40, 190)), 2},
                                         {"d.jpg", CutShort(TinyJpeg(qRgb(90, 90, 90))), 2, true},
                                         {"a-lumora.jpg", TinyJpeg(qRgb(150, 60, 60)), 1},
                                         {"Lumora/a.jpg", TinyJpeg(qRgb(130, 70, 70)), 1},
                                         {"notes.txt", Bytes("not a picture\n"), 2},
                                         {"list.txt", Bytes(ListText()), 2}},
                                        {"pipe"}, {{"latest.jsonl", "b.jpg"}});
    return folder;
}

struct TList {
    std::string Label;
    QStringList Arguments;
    std::vector<std::string> Pictures;
};

const TList kLists[] = {
    {"the originals as arguments",
     {"a.jpg", "b.jpg", "c.jpg", "d.jpg"},
     {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
    {"every .jpg from a list", {"--files-from", "list.txt"}, kListed},
};

const TNaming kNamings[] = {
    {.Label = "postfix"},
    {.Label = "prefix", .Arguments = {"--prefix", "web_", "--postfix", ""}, .Prefix = "web_", .Postfix = ""},
    {.Label = "subfolder", .Arguments = {"--subfolder", "Lumora"}, .Subfolder = "Lumora"},
    {.Label = "replace", .Arguments = {"--replace"}, .Replace = true},
    {.Label = "replace without the Trash",
     .Arguments = {"--replace", "--no-trash"},
     .Replace = true,
     .Trash = false},
};

std::string Joined(const TFaults& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

std::string CommandLine(const QStringList& arguments) {
    std::string line = "lumora-batch";
    for (const QString& argument : arguments) {
        const std::string text = argument.toStdString();
        line.append(" ").append(text.empty() ? "''" : text);
    }
    return line;
}

// The lines of standard error that speak of replacing.
int LinesAboutReplacing(const std::string& err) {
    const QRegularExpression replace(QStringLiteral("replac"), QRegularExpression::CaseInsensitiveOption);
    int lines = 0;
    for (const QString& line : QString::fromStdString(err).split(u'\n'))
        lines += line.contains(replace);
    return lines;
}

// A run that went wrong before its results could be looked at: it hung or ended otherwise than planned.
TFaults EndingFaults(const TBatchRun& run, int exitCode) {
    if (!run.Finished) return {"it did not finish: it waits for something"};
    if (run.ExitCode != exitCode)
        return {"it ended with " + std::to_string(run.ExitCode) + ", not " + std::to_string(exitCode) +
                "; its errors: " + run.Err};
    return {};
}

// The configuration home of every run: the window's stored options, with Replace original chosen.
std::string ReplaceChosenConfigHome() {
    static const TTempFolder folder;
    [[maybe_unused]] static const bool stored = (StoreReplaceChosen(folder.Path()), true);
    return folder.Path();
}

struct TCheckedRun {
    TBatchRun Run;
    TFaults Faults;
};

// Runs lumora-batch over a fresh loss folder and finds every way in which the run left its plan: how it
// ended, what it listed, the folder, the Trash and the report (when it names one in the folder).
TCheckedRun RunOverLossFolder(const TSandbox& sandbox, const QStringList& arguments, const TRunPlan& plan,
                              const TNaming& naming, const std::string& report) {
    LossFolder().WriteInto(sandbox.Pictures());
    const TSnapshot before = SnapshotOf(sandbox.Pictures());
    TCheckedRun checked{sandbox.Run(arguments), {}};
    TFaults& faults = checked.Faults;
    const auto add = [&faults](const TFaults& more) {
        faults.insert(faults.end(), more.begin(), more.end());
    };
    add(EndingFaults(checked.Run, plan.ExitCode));
    add(ListingFaults(checked.Run.Out, plan));
    add(FolderFaults(sandbox.Pictures(), before, SnapshotOf(sandbox.Pictures()), plan, report));
    add(TrashFaults(sandbox.Trash(), sandbox.Pictures(), before, plan, naming));
    if (!report.empty())
        add(ReportFaults(sandbox.Pictures() + "/" + report, sandbox.Trash(), sandbox.Pictures(), plan,
                         naming));
    return checked;
}

// One combination of the matrix, beside the naming.
struct TCombination {
    const TList& List;
    TPart Part;
    bool Settings;
    bool SkipExisting;
    bool Reporting;
};

std::vector<TCombination> CombinationsWith(const TNaming& naming) {
    std::vector<TCombination> combinations;
    for (const bool settings : {false, true})
        for (const TList& list : kLists)
            for (const TPart part : {TPart{0, 1}, TPart{0, 2}, TPart{1, 2}})
                for (const bool skipExisting : {false, true})
                    for (const bool reporting : {false, true})
                        // --skip-existing with --replace is refused, as the refusals show.
                        if (!(skipExisting && naming.Replace))
                            combinations.push_back({list, part, settings, skipExisting, reporting});
    return combinations;
}

const std::string kNewReport = "report.jsonl";

QStringList ArgumentsOf(const TNaming& naming, const TCombination& combination) {
    QStringList arguments = QStringList{"--jobs", "1"} + naming.Arguments;
    if (combination.Settings) arguments << "--settings";
    if (combination.Part.Count > 1)
        arguments << "--shard" << QString("%1/%2").arg(combination.Part.Index).arg(combination.Part.Count);
    if (combination.SkipExisting) arguments << "--skip-existing";
    if (combination.Reporting) arguments << "--report" << QString::fromStdString(kNewReport);
    return arguments + combination.List.Arguments;
}

class LossMatrix : public ::testing::TestWithParam<TNaming> {};

} // namespace

namespace lumora::test {

// Names the naming in the test's messages.
void PrintTo(const TNaming& naming, std::ostream* out) {
    *out << naming.Label;
}

} // namespace lumora::test

TEST_P(LossMatrix, NothingChangesButThePlannedDestinations) {
    const TNaming& naming = GetParam();
    for (const TCombination& combination : CombinationsWith(naming)) {
        const QStringList arguments = ArgumentsOf(naming, combination);
        const TRunPlan plan = PlanRun(LossFolder(), combination.List.Pictures, naming, combination.Part,
                                      combination.SkipExisting);
        auto [run, faults] = RunOverLossFolder(TSandbox(ReplaceChosenConfigHome()), arguments, plan, naming,
                                               combination.Reporting ? kNewReport : "");
        // Stored settings never replace: they write copies, and say so once.
        const int aboutReplacing = LinesAboutReplacing(run.Err);
        if (!naming.Replace && aboutReplacing != (combination.Settings ? 1 : 0))
            faults.push_back("standard error speaks of replacing " + std::to_string(aboutReplacing) +
                             " times: " + run.Err);
        EXPECT_TRUE(faults.empty()) << CommandLine(arguments) << " over " << combination.List.Label
                                    << Joined(faults);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryNaming, LossMatrix, ::testing::ValuesIn(kNamings),
    [](const ::testing::TestParamInfo<TNaming>& naming) {
        return QString::fromStdString(naming.param.Label).replace(u' ', u'_').toStdString();
    });

// A report that would land on a picture of the list (of any part), on a destination of any part, on the
// list, on a file that is no report of ours, or on what is not a regular file is refused with the rest of the
// command line: exit 2, a message that names it, and nothing written. A FIFO nobody reads never blocks it.
// --skip-existing is refused only with a --replace the user typed.
TEST(LossMatrixRefusals, RefusedCommandLinesWriteNothing) {
    struct TRefusal {
        std::string Why;
        QStringList Arguments;
        std::string Named; // in the message
    };
    const QStringList listPart0 = {"--files-from", "list.txt", "--shard", "0/2"};
    const TRefusal refusals[] = {
        {"the report's name forgotten", {"--report", "a.jpg", "b.jpg", "c.jpg"}, "a.jpg"},
        {"a picture of the list", {"--report", "b.jpg", "a.jpg", "b.jpg", "c.jpg"}, "b.jpg"},
        {"a link to a picture of the list", {"--report", "latest.jsonl", "a.jpg", "b.jpg"}, "latest.jsonl"},
        {"a picture of another part", listPart0 + QStringList{"--report", "c.jpg"}, "c.jpg"},
        {"the list", {"--files-from", "list.txt", "--report", "list.txt"}, "list.txt"},
        {"a destination of another part", listPart0 + QStringList{"--report", "c-lumora.jpg"},
         "c-lumora.jpg"},
        {"a destination under a prefix",
         listPart0 + QStringList{"--prefix", "web_", "--postfix", "", "--report", "web_c.jpg"}, "web_c.jpg"},
        {"a destination in a subfolder",
         listPart0 + QStringList{"--subfolder", "Lumora", "--report", "Lumora/c.jpg"}, "Lumora/c.jpg"},
        {"a destination under the stored naming",
         listPart0 + QStringList{"--settings", "--report", "c-lumora.jpg"}, "c-lumora.jpg"},
        {"an existing destination", {"--report", "a-lumora.jpg", "a.jpg"}, "a-lumora.jpg"},
        {"an unrelated file", {"--report", "notes.txt", "a.jpg"}, "notes.txt"},
        {"a FIFO", {"--report", "pipe", "a.jpg"}, "pipe"},
        {"a folder", {"--report", "Lumora", "a.jpg"}, "Lumora"},
        {"--skip-existing with --replace", {"--replace", "--skip-existing", "a.jpg"}, "--replace"},
        {"--skip-existing with --replace and stored settings",
         {"--settings", "--replace", "--no-trash", "--skip-existing", "a.jpg"},
         "--replace"},
    };
    TRunPlan nothingWritten;
    nothingWritten.ExitCode = 2;
    for (const TRefusal& refusal : refusals) {
        const QStringList arguments = QStringList{"--jobs", "1"} + refusal.Arguments;
        auto [run, faults] =
            RunOverLossFolder(TSandbox(ReplaceChosenConfigHome()), arguments, nothingWritten, {}, "");
        if (run.Err.find(refusal.Named) == std::string::npos)
            faults.push_back("its message does not name " + refusal.Named + ": " + run.Err);
        EXPECT_TRUE(faults.empty()) << refusal.Why << ": " << CommandLine(arguments) << Joined(faults);
    }
}

// Where no trash can take an original, replacing it fails with the reason and the original stays whole; a
// user who chose no backup still gets every result.
TEST(LossMatrixNoTrash, AnOriginalThatNoTrashCanTakeStays) {
    const TList& originals = kLists[0];
    for (const TNaming& naming : kNamings) {
        if (!naming.Replace) continue;
        TRunPlan plan = PlanRun(LossFolder(), originals.Pictures, naming, {}, false);
        for (TPlannedPicture& picture : plan.Pictures)
            if (naming.Trash && picture.Fate == TFate::Written) picture.Fate = TFate::Failed;
        const QStringList arguments =
            QStringList{"--jobs", "1", "--report", QString::fromStdString(kNewReport)} + naming.Arguments +
            originals.Arguments;
        const TSandbox sandbox(ReplaceChosenConfigHome());
        sandbox.BlockTheTrash();
        auto [run, faults] = RunOverLossFolder(sandbox, arguments, plan, naming, kNewReport);
        for (const TPlannedPicture& picture : plan.Pictures)
            if (picture.Fate == TFate::Failed && run.Err.find(picture.Source + ":") == std::string::npos)
                faults.push_back("no message tells why " + picture.Source + " failed: " + run.Err);
        EXPECT_TRUE(faults.empty()) << CommandLine(arguments) << Joined(faults);
    }
}

// The manual page's recipe for resuming, exactly as it is written there, run again over a folder that now
// holds its results: they are earlier results, passed over, and nothing is written twice. A report of an
// earlier run is replaced.
TEST(LossMatrixRerun, TheManualPagesRecipeRunsTwiceOverItsOwnResults) {
    const TSandbox sandbox(ReplaceChosenConfigHome());
    ASSERT_EQ(sandbox.Pictures(), sandbox.Home() + "/Photos") << "the recipe's folder is ~/Photos";
    const TFolderTemplate photos({{"a.jpg", TinyJpeg(qRgb(190, 40, 40)), 1},
                                  {"b.jpg", TinyJpeg(qRgb(40, 190, 40)), 1},
                                  {"trip/c.jpg", TinyJpeg(qRgb(40, 40, 190)), 1}});
    photos.WriteInto(sandbox.Pictures());
    const QString recipe =
        "find ~/Photos -name '*.jpg' -print0 | lumora-batch -0 --files-from - --skip-existing";

    const TBatchRun first = sandbox.RunShell(recipe);
    ASSERT_TRUE(EndingFaults(first, 0).empty()) << Joined(EndingFaults(first, 0));
    const TSnapshot written = SnapshotOf(sandbox.Pictures());
    for (const std::string result : {"a-lumora.jpg", "b-lumora.jpg", "trip/c-lumora.jpg"})
        EXPECT_TRUE(written.count(result)) << result;
    EXPECT_EQ(written.size(), 7u) << "three pictures, their results and the folder trip";

    const TBatchRun second = sandbox.RunShell(recipe);
    EXPECT_TRUE(EndingFaults(second, 0).empty()) << Joined(EndingFaults(second, 0));
    EXPECT_EQ(second.Out, "") << "nothing written the second time";
    EXPECT_EQ(SnapshotOf(sandbox.Pictures()), written);

    for (int reportRun = 0; reportRun < 2; ++reportRun) {
        const TBatchRun reported = sandbox.RunShell(recipe + " --report ~/report.jsonl");
        EXPECT_TRUE(EndingFaults(reported, 0).empty()) << Joined(EndingFaults(reported, 0));
        std::ifstream in(sandbox.Home() + "/report.jsonl");
        int lines = 0;
        for (std::string text; std::getline(in, text); ++lines) {
            const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
            const bool earlierResult = line.value("source").toString().endsWith("-lumora.jpg");
            EXPECT_EQ(line.value("status").toString().toStdString(), "skipped") << text;
            EXPECT_EQ(line.value("note").toString().isEmpty(), !earlierResult)
                << "only an earlier result is passed over with a note: " << text;
        }
        EXPECT_EQ(lines, 6) << "run " << reportRun + 1 << " with the report";
    }
    EXPECT_EQ(SnapshotOf(sandbox.Pictures()), written);
}
