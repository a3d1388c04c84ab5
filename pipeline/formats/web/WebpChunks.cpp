#include "pipeline/formats/web/WebpChunks.h"

#include <algorithm>

namespace lumora {

namespace {

constexpr size_t kFormHeaderSize = 12; // "RIFF", the form's size, "WEBP"
constexpr size_t kChunkHeaderSize = 8; // the type and the size of the data

uint32_t LittleEndian32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string_view FourCharacters(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), 4};
}

} // namespace

void ForEachWebpChunk(
    std::span<const uint8_t> data,
    const std::function<void(std::string_view type, std::span<const uint8_t> chunk)>& visit) {
    if (data.size() < kFormHeaderSize || FourCharacters(data) != "RIFF" ||
        FourCharacters(data.subspan(8)) != "WEBP")
        return;
    // The form's size counts the bytes after its own field.
    const size_t end = size_t(std::min<uint64_t>(data.size(), uint64_t(LittleEndian32(data.subspan(4))) + 8));
    size_t position = kFormHeaderSize;
    while (end - position >= kChunkHeaderSize) {
        const std::span<const uint8_t> header = data.subspan(position, kChunkHeaderSize);
        const size_t size = LittleEndian32(header.subspan(4));
        position += kChunkHeaderSize;
        if (size > end - position) return;
        visit(FourCharacters(header), data.subspan(position, size));
        // Chunks start at even offsets; an odd-sized chunk is followed by one byte of padding.
        position += std::min(size + (size & 1), end - position);
    }
}

} // namespace lumora
