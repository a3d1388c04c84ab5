#pragma once

#include <string>
#include <string_view>

namespace lumora {

// The text with every byte that is not part of valid UTF-8, and every byte of a control character (C0, DEL,
// C1: ESC, CR, new line and tab among them), written as \xNN: a file name in another encoding reads plainly
// on a terminal, and no name can move the cursor, change colours or break a message's line.
std::string PrintableText(std::string_view text);

} // namespace lumora
