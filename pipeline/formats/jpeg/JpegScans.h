#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora {

// The number of start-of-scan markers in a JPEG stream, found by walking its segments and skipping the
// entropy-coded data after each scan header the way a decoder does, without decoding anything. The walk
// ends at the end-of-image marker or the end of the data.
size_t CountJpegScans(std::span<const uint8_t> data);

} // namespace lumora
