#include "cli/BatchCommandLine.h"
#include "pipeline/PictureJob.h"

#include <QGuiApplication>
#include <exception>
#include <iostream>

using namespace lumora;

namespace {

// Loads, builds and saves one picture exactly as the window's batch does; false when it failed.
bool ProcessPicture(const std::string& path, const IJobOptionsSource& options) {
    try {
        const TBitmap32 dst = BuildDstPicture(LoadSourcePicture(path, {}), options, {});
        const std::string dest = SavePicture(path, dst, options);
        std::cout << path << '\t' << dest << std::endl;
        return true;
    } catch (const std::exception& error) {
        std::cerr << "lumora-batch: " << path << ": " << error.what() << std::endl;
        return false;
    }
}

// Qt's own diagnostics (about the missing display and the like) are not the user's business here.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::cerr << message.toStdString() << std::endl;
}

} // namespace

int main(int argc, char* argv[]) {
    // A batch needs no display; this also lets it run on a server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtDiagnostics);
    QGuiApplication application(argc, argv);

    const TBatchCommand command = ParseBatchCommandLine(QCoreApplication::arguments());
    if (command.ShowHelp) {
        std::cout << BatchHelpText();
        return 0;
    }
    if (!command.Error.empty()) {
        std::cerr << "lumora-batch: " << command.Error << "\nTry 'lumora-batch --help'." << std::endl;
        return 2;
    }

    const TFixedJobOptions options(command.Options);
    bool allWritten = true;
    for (const std::string& path : command.Pictures)
        allWritten = ProcessPicture(path, options) && allWritten;
    return allWritten ? 0 : 1;
}
