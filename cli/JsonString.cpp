/*
 * Builds a JSON string by taking one UTF-8 sequence at a time from the front of the input, or a
 * single byte where no valid sequence starts.
 */
#include "cli/JsonString.h"

#include "cli/Utf8Sequence.h"

#include <cstdint>
#include <cstdio>

namespace lumora {

namespace {

std::string Escaped(unsigned codeUnit) {
    char escaped[7];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", codeUnit);
    return escaped;
}

} // namespace

std::string JsonString(std::string_view bytes) {
    std::string json = "\"";
    json.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const uint8_t byte = uint8_t(bytes.front());
        size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            json += Escaped(0xDC00 + byte);
            length = 1;
        } else if (byte == '"' || byte == '\\') {
            json += {'\\', char(byte)};
        } else if (byte == '\n') {
            json += "\\n";
        } else if (byte == '\t') {
            json += "\\t";
        } else if (byte < 0x20) {
            json += Escaped(byte);
        } else {
            // Sequences of several bytes also end up here, as their first byte is above 0x7F and
            // matches none of the tests above.
            json.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return json + "\"";
}

} // namespace lumora
