#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// Colour profiles travel unchanged: read from a source's chunks or tag, written as JPEG APP2 "ICC_PROFILE"
// segments. Pixels are never converted.

// The largest profile a JPEG can carry: 255 chunks of 65519 bytes.
inline constexpr size_t kMaxIccProfileSize = 255 * 65519;

// Whether an APP2 payload is a chunk of a colour profile: "ICC_PROFILE", NUL, its number and the count.
bool IsIccChunkPayload(std::span<const uint8_t> payload);

// The profile held by a JPEG's APP2 chunks (each stored as length bytes and payload, in file order), put
// together in the order of their numbers. Empty when there are none, or when they are damaged: counts that
// disagree, a chunk missing or given twice, or a profile that is not whole.
std::vector<uint8_t> ReassembleIccProfile(const std::vector<std::vector<uint8_t>>& chunkSegments);

// Whether the bytes hold a whole profile: the "acsp" signature, and at least as many bytes as its header
// declares.
bool IsWholeIccProfile(std::span<const uint8_t> profile);

// The APP2 segments (length bytes and payload) that carry the profile, split where one segment cannot hold
// it. None when it is empty, not whole, or too large for the 255 chunks a profile may have.
std::vector<std::vector<uint8_t>> IccProfileSegments(std::span<const uint8_t> profile);

} // namespace lumora
