/*
 * Joins the numbered APP2 chunks of a colour profile into one run of bytes, and splits such a run
 * into chunks again. Both directions share one prefix layout and one test for wholeness, so a
 * profile that fails the test is neither returned from chunks nor written into them. Rejected
 * input gives an empty result, not an exception.
 */
#include "pipeline/exif/IccProfile.h"

#include "pipeline/exif/ExifSegments.h"

#include <algorithm>
#include <array>

namespace lumora {

namespace {

constexpr std::array<uint8_t, 12> kChunkHeader = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr size_t kChunkPrefixSize = kChunkHeader.size() + 2; // the header, the chunk's number, the count
constexpr size_t kLengthBytes = 2;
// 65535 - 2 - 14 = 65519 bytes; the assertion below ties this to the limit in the header.
constexpr size_t kMaxChunkData = 0xFFFF - kLengthBytes - kChunkPrefixSize;
constexpr size_t kMaxChunks = 255;
static_assert(kMaxIccProfileSize == kMaxChunks * kMaxChunkData);

constexpr size_t kProfileHeaderSize = 128;
constexpr size_t kSignatureOffset = 36;
constexpr std::array<uint8_t, 4> kSignature = {'a', 'c', 's', 'p'};

uint32_t BigEndian32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

} // namespace

bool IsIccChunkPayload(std::span<const uint8_t> payload) {
    return payload.size() >= kChunkPrefixSize &&
           std::equal(kChunkHeader.begin(), kChunkHeader.end(), payload.begin());
}

std::vector<uint8_t> ReassembleIccProfile(const std::vector<std::vector<uint8_t>>& chunkSegments) {
    if (chunkSegments.empty() || chunkSegments.size() > kMaxChunks) return {};
    const size_t count = chunkSegments.size();
    // An empty slot means a chunk not seen yet. With as many slots as segments, and each number in
    // range and used once, no slot is left empty after the loop.
    std::vector<std::span<const uint8_t>> data(count);
    for (const std::vector<uint8_t>& segment : chunkSegments) {
        // The min keeps subspan in range for a segment shorter than its two length bytes.
        const std::span<const uint8_t> payload =
            std::span(segment).subspan(std::min(segment.size(), kLengthBytes));
        if (!IsIccChunkPayload(payload)) return {};
        const size_t number = payload[kChunkHeader.size()];
        if (payload[kChunkHeader.size() + 1] != count || number < 1 || number > count) return {};
        if (!data[number - 1].empty()) return {};
        data[number - 1] = payload.subspan(kChunkPrefixSize);
        if (data[number - 1].empty()) return {}; // an empty chunk cannot be told from a missing one
    }
    std::vector<uint8_t> profile;
    for (const std::span<const uint8_t> part : data)
        profile.insert(profile.end(), part.begin(), part.end());
    if (!IsWholeIccProfile(profile)) return {};
    return profile;
}

bool IsWholeIccProfile(std::span<const uint8_t> profile) {
    if (profile.size() < kProfileHeaderSize) return false;
    const uint32_t declared = BigEndian32(profile);
    // Bytes beyond the declared size are accepted and stay in the profile.
    return declared >= kProfileHeaderSize && declared <= profile.size() &&
           std::equal(kSignature.begin(), kSignature.end(), profile.begin() + kSignatureOffset);
}

std::vector<std::vector<uint8_t>> IccProfileSegments(std::span<const uint8_t> profile) {
    if (!IsWholeIccProfile(profile)) return {};
    // Rounds up: 65519 bytes make one chunk, 65520 make two, the second holding a single byte.
    const size_t count = (profile.size() + kMaxChunkData - 1) / kMaxChunkData;
    if (count > kMaxChunks) return {};
    std::vector<std::vector<uint8_t>> segments;
    for (size_t number = 1; number <= count; ++number) {
        const std::span<const uint8_t> part =
            profile.subspan((number - 1) * kMaxChunkData,
                            std::min(kMaxChunkData, profile.size() - (number - 1) * kMaxChunkData));
        std::array<uint8_t, kChunkPrefixSize> prefix{};
        std::copy(kChunkHeader.begin(), kChunkHeader.end(), prefix.begin());
        // Chunk numbers start at 1, and both values fit a byte because count is at most 255.
        prefix[kChunkHeader.size()] = uint8_t(number);
        prefix[kChunkHeader.size() + 1] = uint8_t(count);
        segments.push_back(StoredSegment(prefix, part));
    }
    return segments;
}

} // namespace lumora
