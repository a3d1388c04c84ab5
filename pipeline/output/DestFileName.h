#pragma once

#include "pipeline/core/JobOptions.h"

#include <string>

namespace lumora {

// Where the result of the source picture is written, under the naming options: a copy is named in the
// picture's own folder, or in the output folder when the options give one. Pure: touches no file.
std::string GetDestFileName(const std::string& sourcePath, const TJobOptions& options);

} // namespace lumora
