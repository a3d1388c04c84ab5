/*
 * Formats two build constants as decimal numbers joined by a dot.
 */
#include "platform/Version.h"

#include "platform/VersionInfo.h"

namespace lumora {

std::string ShortVersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

} // namespace lumora
