#pragma once

#include "pipeline/core/JobOptions.h"
#include "pipeline/core/PictureLimits.h"
#include "session/Shard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

struct TBatchCommand {
    TJobOptions Options;
    std::vector<std::string> Pictures; // pictures and folders, as given
    bool Recursive = false;            // a folder given stands for the pictures of its subfolders too
    bool ShowHelp = false;
    bool ShowVersion = false;
    bool Quiet = false;
    bool UseSettings = false; // the options start from those the window stored for this user, as copies
    std::string Preset;       // the named set of options applied before those given; empty for none
    unsigned Jobs = 1;        // pictures processed at once; the parser starts from the number of cores
    uint64_t MaxPixels = kDefaultMaxPicturePixels;
    std::vector<std::string>
        FileLists;             // files naming more pictures, in the order given; "-" is standard input
    char ListSeparator = '\n'; // what ends each name in those lists
    TShard Shard;              // the part of the whole list this run processes
    std::string ReportPath;    // where the JSON Lines report goes; empty for none
    bool SkipExisting = false; // pictures whose results are up to date are passed over
    std::string Error;         // set when the command line cannot be used
    std::string Notice;        // told once on standard error before the run, when the run is not as asked
};

// Reads the command line as the program was given it: the arguments' bytes, the program's name first. Picture
// names and naming texts keep their bytes, so a file name that is not UTF-8 reaches the file system as it
// was.
TBatchCommand ParseBatchCommandLine(const std::vector<std::string>& arguments);

std::string BatchHelpText();

} // namespace lumora
