// The executable's version record, read back from the file by GetFileVersionText. Compiled into each
// program directly (never from a library, where the linker could leave it out).
#include "platform/VersionBlock.h"

namespace {

[[gnu::used, gnu::section(".lumora_version")]] const lumora::TVersionBlock kVersionResource = {
    {'L', 'U', 'M', 'V', 'E', 'R', '1', '\0'},
    lumora::VersionWord(LUMORA_VERSION_MAJOR, LUMORA_VERSION_MINOR),
    lumora::VersionWord(LUMORA_VERSION_PATCH, LUMORA_VERSION_TWEAK),
    lumora::VersionWord(LUMORA_VERSION_MAJOR, LUMORA_VERSION_MINOR),
    lumora::VersionWord(LUMORA_VERSION_PATCH, LUMORA_VERSION_TWEAK),
};

} // namespace
