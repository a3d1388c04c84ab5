/*
 * Makes text fit to show by walking it one UTF-8 sequence at a time, copying the printable ones
 * and writing the bytes of the others in hexadecimal.
 */
#include "cli/PrintableText.h"

#include "cli/Utf8Sequence.h"

#include <cstdint>
#include <cstdio>

namespace lumora {

namespace {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, which some terminals obey as escapes too).
bool IsControl(std::string_view sequence) {
    const auto byte = [&](size_t i) { return uint8_t(sequence[i]); };
    if (sequence.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
    // The bytes C2 85 (U+0085) are a control; C2 A0, the no-break space, is the first one kept.
    return sequence.size() == 2 && byte(0) == 0xC2 && byte(1) < 0xA0;
}

void AppendEscaped(std::string& printable, std::string_view bytes) {
    for (const char byte : bytes) {
        char escaped[5];
        // Without the cast to uint8_t a negative char would widen to something like FFFFFFE9 and
        // overrun the two digits.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(byte)));
        printable += escaped;
    }
}

} // namespace

std::string PrintableText(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        if (length == 0 || IsControl(sequence))
            AppendEscaped(printable, sequence);
        else
            printable.append(sequence);
        text.remove_prefix(sequence.size());
    }
    return printable;
}

} // namespace lumora
