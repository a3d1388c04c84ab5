#pragma once

#include <cstdint>
#include <span>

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

} // namespace lumora
