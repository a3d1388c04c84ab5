#pragma once

#include "tests/cli/LossMatrixFolder.h"

#include <QStringList>
#include <string>
#include <vector>

namespace lumora::test {

// How a run names its results, with the arguments that choose it. The test's own statement of the naming
// rule: the plan of a run must not come from the code under test.
struct TNaming {
    std::string Label{};
    QStringList Arguments{};
    std::string Prefix{};
    std::string Postfix = "-lumora";
    std::string Subfolder{}; // copies go into this subfolder when it is not empty
    bool Replace = false;
    bool Trash = true; // a replaced original goes to the Trash

    std::string DestinationOf(const std::string& source) const;
};

// Part Index of Count of a list: picture i belongs to part i mod Count.
struct TPart {
    int Index = 0;
    int Count = 1;
};

enum class TFate {
    OtherPart,  // in another part of the list: not touched
    Written,    // its result is at its destination
    PassedOver, // an earlier result of another picture of the list: skipped with a note
    UpToDate,   // --skip-existing found its result no older than itself: skipped
    Failed,     // it cannot be read whole: reported, nothing written
};

struct TPlannedPicture {
    std::string Source; // as the list gives it
    std::string Destination;
    TFate Fate = TFate::OtherPart;
};

struct TRunPlan {
    std::vector<TPlannedPicture> Pictures; // the whole list, in its order
    int ExitCode = 0;
};

// What a run over the list should do to the folder the template makes.
TRunPlan PlanRun(const TFolderTemplate& folder, const std::vector<std::string>& list, const TNaming& naming,
                 TPart part, bool skipExisting);

} // namespace lumora::test
