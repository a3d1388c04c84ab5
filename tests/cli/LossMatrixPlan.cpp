/*
 * Works out from the template, the list and the options what should become of each picture,
 * without touching the disk.
 */
#include "tests/cli/LossMatrixPlan.h"

#include <filesystem>

namespace lumora::test {

namespace fs = std::filesystem;

// Replace comes first, then Subfolder, which ignores Prefix and Postfix. By default x/b.png gives
// x/b-lumora.jpg.
std::string TNaming::DestinationOf(const std::string& source) const {
    if (Replace) return source;
    const fs::path path(source);
    const std::string stem = path.stem().string();
    if (!Subfolder.empty()) return (path.parent_path() / Subfolder / (stem + ".jpg")).string();
    return (path.parent_path() / (Prefix + stem + Postfix + ".jpg")).string();
}

namespace {

// A picture of the list that another picture of the list names as its copy is that picture's earlier result.
bool IsEarlierResult(const std::vector<std::string>& list, size_t position, const TNaming& naming) {
    // When replacing, each picture is its own destination, so there are no copies to recognise.
    if (naming.Replace) return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (i != position && NormalPath(naming.DestinationOf(list[i])) == NormalPath(list[position]))
            return true;
    return false;
}

TFate FateOf(const TFolderTemplate& folder, const std::vector<std::string>& list, size_t position,
             const std::string& destination, const TNaming& naming, bool skipExisting) {
    // The whole list is searched, other parts included. This comes before any lookup by age or
    // damage.
    if (IsEarlierResult(list, position, naming)) return TFate::PassedOver;
    const TFolderFile* source = folder.Find(list[position]);
    const TFolderFile* result = folder.Find(destination);
    // Fewer days means newer: a result 2 days old suits a source 5 days old, and equal ages do
    // too. The source must be in the template.
    if (skipExisting && result && result->DaysOld <= source->DaysOld) return TFate::UpToDate;
    return source->Damaged ? TFate::Failed : TFate::Written;
}

} // namespace

TRunPlan PlanRun(const TFolderTemplate& folder, const std::vector<std::string>& list, const TNaming& naming,
                 TPart part, bool skipExisting) {
    TRunPlan plan;
    for (size_t i = 0; i < list.size(); ++i) {
        TPlannedPicture picture{list[i], naming.DestinationOf(list[i])};
        // Index 1 of Count 3 takes positions 1, 4, 7; the others keep OtherPart.
        if (int(i) % part.Count == part.Index)
            picture.Fate = FateOf(folder, list, i, picture.Destination, naming, skipExisting);
        if (picture.Fate == TFate::Failed) plan.ExitCode = 1;
        plan.Pictures.push_back(std::move(picture));
    }
    return plan;
}

} // namespace lumora::test
