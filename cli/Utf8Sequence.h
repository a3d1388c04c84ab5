#pragma once

#include <cstddef>
#include <string_view>

namespace lumora {

// The length of the valid UTF-8 sequence that starts text, or 0 when it does not start with one (a stray
// byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut-short sequence).
size_t Utf8SequenceLength(std::string_view text);

} // namespace lumora
