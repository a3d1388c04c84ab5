#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace lumora {

// Calls visit with the type and the data of each chunk of a WebP file (a RIFF container of the "WEBP"
// form). Never fails: without the RIFF header nothing is visited, and the walk stops quietly where a chunk
// runs past the end of the data or of the RIFF form.
void ForEachWebpChunk(
    std::span<const uint8_t> data,
    const std::function<void(std::string_view type, std::span<const uint8_t> chunk)>& visit);

} // namespace lumora
