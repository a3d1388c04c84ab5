/*
 * Starts lumora-batch, directly or through a shell, as a child process and collects how it ended
 * and what it printed. Both ways end in one shared routine, which gives the child a home, data
 * folder and configuration folder of its own and leaves the test's environment alone. Storing the
 * options works the other way round: the registry is written by this very process, so its own
 * environment is changed for that moment.
 */
#include "tests/cli/LossMatrixRun.h"

#include "options/StoredValues.h"
#include "platform/Registry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <stdexcept>

namespace lumora::test {

namespace fs = std::filesystem;

namespace {

// Far more than a run of a few tiny pictures takes; a run still going by then waits for something.
constexpr int kRunTimeoutMs = 10000;

} // namespace

TSandbox::TSandbox(std::string configHome) : FConfigHome(std::move(configHome)) {
    for (const std::string& folder : {Pictures(), FRoot / "data"})
        fs::create_directories(folder);
}

void TSandbox::BlockTheTrash() const {
    // The constructor made this a folder, and a file cannot take its name until the folder is
    // gone.
    fs::remove_all(FRoot / "data");
    FRoot.Write("data", {'n', 'o'});
}

TBatchRun TSandbox::Run(const QStringList& arguments) const {
    return RunProgram(QStringLiteral(LUMORA_BATCH_EXE), arguments);
}

TBatchRun TSandbox::RunShell(const QString& commandLine) const {
    return RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
}

TBatchRun TSandbox::RunProgram(const QString& program, const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString batchFolder = QString::fromStdString(fs::path(LUMORA_BATCH_EXE).parent_path().string());
    // In front of the inherited PATH, so that a shell line finds this build before an installed
    // one.
    environment.insert("PATH", batchFolder + ":" + environment.value("PATH"));
    environment.insert("HOME", QString::fromStdString(Home()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(FRoot / "data"));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(FConfigHome));
    environment.insert("XDG_CONFIG_DIRS", QString::fromStdString(FRoot / "no-system-config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(Pictures()));
    process.start(program, arguments);
    // A program that reads standard input gets end of file here instead of waiting for text.
    process.closeWriteChannel();
    TBatchRun run;
    run.Finished = process.waitForFinished(kRunTimeoutMs);
    if (!run.Finished) {
        process.kill();
        process.waitForFinished();
    }
    // A crashed or killed run has no meaningful exit code, hence -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

void StoreReplaceChosen(const std::string& configHome) {
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome));
    {
        TRegistry registry(TRegistryRoot::HKEY_CURRENT_USER);
        if (!registry.OpenKey(StoreKey(kWindowProgram) + u'\\' + kStoreSection, true))
            throw std::runtime_error("cannot store the window's options in " + configHome);
        registry.WriteString("rbCreateCopy_Checked", "False");
        registry.WriteString("rbReplace_Checked", "True");
    }
    // Null means the variable was unset, which is not the same as set but empty.
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace lumora::test
