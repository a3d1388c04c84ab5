#include "pipeline/output/DestinationRule.h"

#include "pipeline/output/DestFileName.h"
#include "pipeline/output/FileIdentity.h"

namespace lumora {

namespace {

// A name typed for a piece of a file name may not reach into another folder.
std::string NamePieceError(const char* what, const std::string& piece) {
    if (piece.find('/') != std::string::npos)
        return std::string("The ") + what + " '" + piece + "' may not contain '/': it is a name, not a path";
    return {};
}

} // namespace

std::string NamingOptionsError(const TJobOptions& options) {
    if (options.Output == TOutputMode::ReplaceOriginal) return {};
    if (options.Naming == TCopyNaming::OtherName) {
        if (std::string error = NamePieceError("prefix", options.Prefix); !error.empty()) return error;
        if (std::string error = NamePieceError("postfix", options.Postfix); !error.empty()) return error;
        if (options.Prefix.empty() && options.Postfix.empty())
            return "The prefix and the postfix are both empty: each copy would take the name of its original";
        return {};
    }
    const std::string& folder = options.PlaceFolderName;
    if (folder.empty()) return "The subfolder name is empty: each copy would take the place of its original";
    if (folder == "." || folder == "..")
        return "The subfolder name '" + folder + "' names no subfolder of the picture's folder";
    return NamePieceError("subfolder name", folder);
}

std::vector<TDestination> PlanDestinations(const std::vector<std::string>& sources,
                                           const TJobOptions& options) {
    TFileIndex originals;
    const bool replacing = options.Output == TOutputMode::ReplaceOriginal;
    if (!replacing)
        for (size_t i = 0; i < sources.size(); ++i)
            originals.Add(TFileIdentity(sources[i]), i);

    TFileIndex taken; // the destinations granted so far
    std::vector<TDestination> plan;
    plan.reserve(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        TDestination destination{GetDestFileName(sources[i], options), {}};
        const TFileIdentity target(destination.Path);
        if (const auto original = originals.Find(target))
            destination.Refusal = "not written: its copy '" + destination.Path +
                                  "' would overwrite the original '" + sources[*original] + "'";
        else if (const auto earlier = taken.Find(target); earlier && replacing)
            destination.Refusal = "not written: it is the same file as '" + sources[*earlier] +
                                  "', which is replaced once already";
        else if (earlier)
            destination.Refusal = "not written: its result would go to '" + destination.Path +
                                  "', where the result of '" + sources[*earlier] + "' goes";
        else
            taken.Add(target, i);
        plan.push_back(std::move(destination));
    }
    return plan;
}

std::vector<size_t> ExistingForeignDestinations(const std::vector<std::string>& sources,
                                                const std::vector<TDestination>& plan) {
    std::vector<size_t> existing;
    TFileIndex pictures;
    for (size_t i = 0; i < sources.size(); ++i)
        pictures.Add(TFileIdentity(sources[i]), i);
    for (size_t i = 0; i < plan.size(); ++i) {
        if (!plan[i].Refusal.empty() || !plan[i].PassOver.empty()) continue;
        const TFileIdentity target(plan[i].Path);
        // A picture of the batch at the destination is the original being replaced, or an earlier result.
        if (target.Node && !pictures.Find(target)) existing.push_back(i);
    }
    return existing;
}

void KeepExistingDestinations(std::vector<TDestination>& plan, const std::vector<size_t>& positions) {
    for (const size_t i : positions)
        plan[i].PassOver = "its copy '" + plan[i].Path + "' was there already and was kept";
}

} // namespace lumora
