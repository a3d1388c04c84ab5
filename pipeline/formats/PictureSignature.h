#pragma once

#include <cstdint>
#include <span>

namespace lumora {

// The extension (lower case, without the dot) of the format whose signature the data starts with, among
// those the general loader reads; nullptr when none matches.
const char* ExtensionBySignature(std::span<const uint8_t> data);

} // namespace lumora
