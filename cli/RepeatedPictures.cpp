#include "cli/RepeatedPictures.h"

#include "pipeline/output/FileIdentity.h"

namespace lumora {

void PassOverRepeatedPictures(const std::vector<std::string>& pictures, std::vector<TDestination>& plan) {
    TFileIndex named;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const TFileIdentity file(pictures[i]);
        if (const auto first = named.Find(file))
            plan[i] = {plan[*first].Path,
                       {},
                       "passed over: this file was named before, as '" + pictures[*first] + "'"};
        else
            named.Add(file, i);
    }
}

} // namespace lumora
