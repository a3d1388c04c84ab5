#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace lumora {

struct TPngHeader {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

bool HasPngSignature(std::span<const uint8_t> data);

// Walks the chunk list up to IEND (or the end of the data) without decoding anything, so that a header
// cannot make a decoder reserve memory for a chunk the file does not hold: fails when a chunk declares more
// bytes than remain, when IHDR is missing or malformed, or when its size exceeds the picture size limit.
TPngHeader CheckPngChunks(std::span<const uint8_t> data);

// Calls visit with the type and the data of each chunk up to IEND, CRCs unchecked. Never fails: without the
// signature nothing is visited, and the walk stops quietly where a chunk runs past the end of the data.
void ForEachPngChunk(std::span<const uint8_t> data,
                     const std::function<void(std::string_view type, std::span<const uint8_t> chunk)>& visit);

} // namespace lumora
