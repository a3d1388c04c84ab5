#pragma once

#include "platform/VersionBlock.h"

#include <QString>
#include <optional>

namespace lumora {

// The version block of the named executable, or nothing when the file cannot be read, is not a 64-bit
// ELF file or carries no valid block. The file is untrusted: every offset is checked before it is used.
std::optional<TVersionBlock> ReadVersionBlock(const QString& fileName);

} // namespace lumora
