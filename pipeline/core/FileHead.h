#pragma once

#include "pipeline/core/UniqueFd.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

// The head of a file, read only as far as it is asked for: enough to tell its format or find its metadata
// without reading a large picture whole. A file that cannot be opened or read simply has an empty head, in
// which no format and no metadata are found.
class TFileHead {
  public:
    explicit TFileHead(const std::string& path);

    // Up to the first byteCount bytes of the file; fewer when the file is shorter or a read fails.
    std::span<const uint8_t> Head(size_t byteCount);

  private:
    TUniqueFd FFd;
    std::vector<uint8_t> FHead;
    bool FAtEnd = false;
};

} // namespace lumora
