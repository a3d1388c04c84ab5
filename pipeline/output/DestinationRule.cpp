#include "pipeline/output/DestinationRule.h"

#include "pipeline/output/DestFileName.h"
#include "pipeline/output/FileIdentity.h"

#include <optional>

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
        // In a folder of their own, copies may keep their pictures' names: the plan still refuses any copy
        // that would land on a picture of the batch.
        if (options.Prefix.empty() && options.Postfix.empty() && options.OutputFolder.empty())
            return "The prefix and the postfix are both empty: each copy would take the name of its original";
        return {};
    }
    const std::string& folder = options.PlaceFolderName;
    if (folder.empty() && options.OutputFolder.empty())
        return "The subfolder name is empty: each copy would take the place of its original";
    if (folder.empty()) return {};
    if (folder == "." || folder == "..")
        return "The subfolder name '" + folder + "' names no subfolder of the picture's folder";
    return NamePieceError("subfolder name", folder);
}

std::vector<TDestination> PlanDestinations(const std::vector<std::string>& sources,
                                           const TJobOptions& options) {
    const bool replacing = options.Output == TOutputMode::ReplaceOriginal;
    std::vector<TDestination> plan;
    std::vector<TFileIdentity> targets;
    plan.reserve(sources.size());
    targets.reserve(sources.size());
    for (const std::string& source : sources) {
        plan.push_back({GetDestFileName(source, options), {}});
        targets.emplace_back(plan.back().Path);
    }

    // In copy mode, a picture of the list that another picture's copy would take is that copy from an
    // earlier run (a folder opened again, a rerun over a find): it is passed over, and its source goes on.
    // Copies that keep their pictures' names in a folder of the user's choice cannot be told from pictures
    // already there, which are then refused rather than overwritten.
    const bool keepNames = !options.OutputFolder.empty() && options.Naming == TCopyNaming::OtherName &&
                           options.Prefix.empty() && options.Postfix.empty();
    TFileIndex originals;
    std::vector<size_t> firstOfFile(sources.size());
    std::vector<std::optional<size_t>> resultOf(sources.size());
    if (!replacing) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const TFileIdentity file(sources[i]);
            firstOfFile[i] = originals.Find(file).value_or(i);
            originals.Add(file, i);
        }
        for (size_t i = 0; i < sources.size() && !keepNames; ++i)
            if (const auto original = originals.Find(targets[i]); original && *original != firstOfFile[i])
                if (!resultOf[*original]) resultOf[*original] = i;
    }

    TFileIndex taken; // the destinations granted so far
    for (size_t i = 0; i < sources.size(); ++i) {
        TDestination& destination = plan[i];
        if (const auto source = resultOf[firstOfFile[i]]; !replacing && source) {
            destination.PassOver =
                "passed over: it is the copy of '" + sources[*source] + "' that an earlier run wrote";
            continue;
        }
        const auto original = originals.Find(targets[i]);
        if (original && !resultOf[*original])
            destination.Refusal = "not written: its copy '" + destination.Path +
                                  "' would overwrite the original '" + sources[*original] + "'";
        else if (const auto earlier = taken.Find(targets[i]); earlier && replacing)
            destination.Refusal = "not written: it is the same file as '" + sources[*earlier] +
                                  "', which is replaced once already";
        else if (earlier)
            destination.Refusal = "not written: its result would go to '" + destination.Path +
                                  "', where the result of '" + sources[*earlier] + "' goes";
        else
            taken.Add(targets[i], i);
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
