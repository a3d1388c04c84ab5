#include "cli/PrintableText.h"

#include "cli/Utf8Sequence.h"

#include <cstdint>
#include <cstdio>

namespace lumora {

std::string PrintableText(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    while (!text.empty()) {
        size_t length = Utf8SequenceLength(text);
        if (length > 0) {
            printable.append(text.substr(0, length));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(text.front())));
            printable += escaped;
            length = 1;
        }
        text.remove_prefix(length);
    }
    return printable;
}

} // namespace lumora
