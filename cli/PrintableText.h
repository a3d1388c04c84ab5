#pragma once

#include <string>
#include <string_view>

namespace lumora {

// The text with every byte that is not part of valid UTF-8 written as \xNN, so that a file name in another
// encoding reads unambiguously on a terminal.
std::string PrintableText(std::string_view text);

} // namespace lumora
