#pragma once

#include "pipeline/output/DestinationRule.h"

#include <string>
#include <vector>

namespace lumora {

// A file named again (the same device and inode, by the same path or another: through a link, ".." or a
// folder; as an argument or in a list) is the same picture: each naming after the first is passed over, with
// a note naming the first, whatever the plan said of it.
void PassOverRepeatedPictures(const std::vector<std::string>& pictures, std::vector<TDestination>& plan);

} // namespace lumora
