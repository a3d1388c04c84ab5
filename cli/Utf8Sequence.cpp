/*
 * Classifies the lead byte, then checks the continuation bytes it calls for; narrower second-byte
 * ranges after four of the leads reject overlong forms, surrogates and code points past U+10FFFF.
 */
#include "cli/Utf8Sequence.h"

#include <cstdint>

namespace lumora {

size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    // Read without a bounds check, so text must not be empty.
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0; // overlong, surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0; // overlong, too high
        return 4;
    }
    return 0;
}

} // namespace lumora
