#pragma once

#include <cstdint>

namespace lumora {

// The version record an executable carries, in an ELF section of its own, so that the version of any
// program file can be read back from the file itself.
inline constexpr char kVersionSectionName[] = ".lumora_version";
inline constexpr char kVersionBlockSignature[8] = {'L', 'U', 'M', 'V', 'E', 'R', '1', '\0'};

struct TVersionBlock {
    char Signature[8];
    uint32_t FileVersionMS; // major in the upper 16 bits, minor in the lower
    uint32_t FileVersionLS; // patch in the upper 16 bits, tweak in the lower
    uint32_t ProductVersionMS;
    uint32_t ProductVersionLS;
};

constexpr uint32_t VersionWord(uint32_t high, uint32_t low) {
    return (high << 16) | (low & 0xFFFFu);
}

} // namespace lumora
