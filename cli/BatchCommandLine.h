#pragma once

#include "pipeline/JobOptions.h"

#include <QStringList>
#include <string>
#include <vector>

namespace lumora {

struct TBatchCommand {
    TJobOptions Options;
    std::vector<std::string> Pictures;
    bool ShowHelp = false;
    bool ShowVersion = false;
    bool Quiet = false;
    bool UseSettings = false; // the options start from those the window stored for this user
    unsigned Jobs = 1;        // pictures processed at once; the parser starts from the number of cores
    std::string Error;        // set when the command line cannot be used
};

TBatchCommand ParseBatchCommandLine(const QStringList& arguments);

// The options that the window, run as the program programName, stored for the current user, read back as the
// window restores them; the design's options when nothing is stored.
TJobOptions StoredJobOptions(const QString& programName);

std::string BatchHelpText();

} // namespace lumora
