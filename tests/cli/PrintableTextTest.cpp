#include "cli/PrintableText.h"

#include <gtest/gtest.h>

using namespace lumora;

// Text shows as it is; a byte that is not part of valid UTF-8, or of a control character, shows as \xNN.
TEST(PrintableText, EscapesControlCharactersAndBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"caf\xC3\xA9 \xF0\x9F\x93\xB7\xC2\xA0.jpg",
         "caf\xC3\xA9 \xF0\x9F\x93\xB7\xC2\xA0.jpg"}, // NBSP is text
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"cr\r nl\n tab\t", "cr\\x0D nl\\x0A tab\\x09"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"del\x7F ~", "del\\x7F ~"},
        {"c1 \xC2\x80 \xC2\x9B \xC2\x9F", "c1 \\xC2\\x80 \\xC2\\x9B \\xC2\\x9F"},
        {"\xE9t\xE9 \xC2", "\\xE9t\\xE9 \\xC2"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(PrintableText(text), shown);
}
