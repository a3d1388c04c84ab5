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
    unsigned Jobs = 1; // pictures processed at once; the parser starts from the number of cores
    std::string Error; // set when the command line cannot be used
};

TBatchCommand ParseBatchCommandLine(const QStringList& arguments);

std::string BatchHelpText();

} // namespace lumora
