#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora {

// The bytes a zlib stream holds. Nothing when the stream is damaged, cut short, or would give more than
// maxSize bytes, so a small hostile chunk cannot make us allocate without bound.
std::optional<std::vector<uint8_t>> InflateZlib(std::span<const uint8_t> stream, size_t maxSize);

} // namespace lumora
