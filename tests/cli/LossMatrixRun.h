#pragma once

#include "tests/support/TempFolder.h"

#include <QString>
#include <QStringList>
#include <string>

namespace lumora::test {

// How a run of lumora-batch ended. A run that outlives its time (a report that waits for a reader, say) is
// killed and counts as unfinished.
struct TBatchRun {
    bool Finished = false;
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// The folders of one run of lumora-batch: the pictures (in ~/Photos), a data home for the Trash and a home of
// its own, so that a run touches nothing of the machine's user. The stored settings come from a configuration
// folder that runs share, since none of them may change it.
class TSandbox {
  public:
    explicit TSandbox(std::string configHome);

    std::string Pictures() const { return FRoot / "home/Photos"; }
    std::string Trash() const { return FRoot / "data/Trash"; }
    std::string Home() const { return FRoot / "home"; }

    // Puts a file where the data home should be, so that no trash can be made on this file system.
    void BlockTheTrash() const;

    // Runs lumora-batch in the pictures' folder.
    TBatchRun Run(const QStringList& arguments) const;
    // Runs a shell command line in the pictures' folder, with lumora-batch on the PATH.
    TBatchRun RunShell(const QString& commandLine) const;

  private:
    TBatchRun RunProgram(const QString& program, const QStringList& arguments) const;

    TTempFolder FRoot;
    std::string FConfigHome;
};

// Stores the window's options for the user whose configuration home this is, with Replace original chosen.
void StoreReplaceChosen(const std::string& configHome);

} // namespace lumora::test
