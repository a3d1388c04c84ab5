#include "cli/BatchCommandLine.h"
#include "cli/BatchList.h"
#include "cli/BatchReporter.h"
#include "cli/JsonLinesReport.h"
#include "cli/PrintableText.h"
#include "cli/ReportFile.h"
#include "pipeline/core/FreedMemory.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/DrawingModule.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/output/DestinationRule.h"
#include "pipeline/output/TemporaryFileCleanup.h"
#include "platform/VersionInfo.h"
#include "session/BatchRunner.h"
#include "session/Shard.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

using namespace lumora;

namespace {

// Qt's own diagnostics (about the missing display and the like) are not the user's business here.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::cerr << message.toStdString() << std::endl;
}

// Qt's fonts need a QGuiApplication, and loading the drawing module and starting one (with the libraries
// they open) costs more than a small picture's whole work; so they are started only for a run that may draw
// text: a watermark, or a metafile's text. Nothing is left to write once the command has run but the
// standard streams' buffers, so what they set up is never torn down.
void StartQtForText(int& argc, char* argv[], const TJobOptions& options, const std::vector<std::string>& pictures) {
    if (options.Watermark || std::ranges::any_of(pictures, ReadingMayDrawText)) StartTextDrawing(argc, argv);
}

// Runs the command line and returns the exit status; every file it opened is closed by then.
int RunCommand(int& argc, char* argv[]) {
    // The arguments' own bytes: Qt's decoded copies would lose a file name that is not UTF-8.
    const TBatchCommand command = ParseBatchCommandLine(std::vector<std::string>(argv, argv + argc));
    if (command.ShowHelp) {
        std::cout << BatchHelpText();
        return 0;
    }
    if (command.ShowVersion) {
        std::cout << "lumora-batch " << kVersionText << std::endl;
        return 0;
    }
    if (!command.Error.empty()) {
        std::cerr << "lumora-batch: " << PrintableText(command.Error) << "\nTry 'lumora-batch --help'."
                  << std::endl;
        return 2;
    }

    // Folders and lists are read and the report opened before any picture is read: a mistake there is one of
    // the command line. The report is checked against the whole list, every shard's pictures and destinations
    // alike.
    TBatchList list;
    std::optional<TJsonLinesReport> report;
    try {
        list = PlanBatchList(command);
        if (!command.ReportPath.empty())
            report.emplace(
                OpenReportFile(command.ReportPath, {list.Pictures, list.Destinations, command.FileLists}));
    } catch (const std::runtime_error& error) {
        std::cerr << "lumora-batch: " << PrintableText(error.what()) << std::endl;
        return 2;
    }
    if (!command.Notice.empty()) std::cerr << "lumora-batch: " << PrintableText(command.Notice) << std::endl;

    // A closed standard output is noticed by the reporter; it must not end the process halfway through.
    std::signal(SIGPIPE, SIG_IGN);
    SetMaxPicturePixels(command.MaxPixels);
    StartQtForText(argc, argv, command.Options, list.Pictures);
    const TFixedJobOptions options(command.Options);
    const auto style = command.Quiet             ? TBatchReporter::TStyle::Quiet
                       : ::isatty(STDOUT_FILENO) ? TBatchReporter::TStyle::Terminal
                                                 : TBatchReporter::TStyle::Pipe;
    TBatchReporter reporter(style, std::cout, std::cerr);
    TShardPlan shard = TakeShard(list.Pictures, std::move(list.Destinations), command.Shard);
    TBatchRunner runner(std::move(shard.Pictures), std::move(shard.Destinations), options,
                        command.SkipExisting ? TUpToDateResults::Skip : TUpToDateResults::Rewrite);
    TPictureListener listener;
    listener.Starting = [&](size_t index, size_t count, const std::string& source) {
        reporter.Starting(index, count, source);
    };
    listener.Finished = [&](const TPictureOutcome& outcome) {
        if (!outcome.Failure.empty())
            reporter.Failed(outcome.Source, outcome.Failure);
        else if (outcome.Skipped && !outcome.Note.empty())
            reporter.PassedOver(outcome.Source, outcome.Note);
        else if (outcome.Skipped)
            reporter.Skipped();
        else
            reporter.Written(outcome.Source, outcome.Destination);
        for (const std::string& what : outcome.MetadataLeftOut)
            reporter.LeftOut(outcome.Source, what);
        if (report && report->Error().empty() && !report->Add(outcome))
            reporter.RunFailed("the report '" + command.ReportPath + "' could not be written: " +
                               report->Error() + "; it lists the pictures before " + outcome.Source);
    };
    runner.Run(command.Jobs, listener);
    reporter.Finish();
    return reporter.Succeeded() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    KeepFreedMemoryForTheNextPictures();
    InstallTemporaryFileCleanup();
    // A batch needs no display; this also lets it run on a server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtDiagnostics);
    const int status = RunCommand(argc, argv);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
