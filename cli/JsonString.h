#pragma once

#include <string>
#include <string_view>

namespace lumora {

// The bytes as a JSON string, quotes included. Valid UTF-8 is kept as it is; quotes, backslashes and control
// characters are escaped. A byte that is not part of valid UTF-8 (a file name in another encoding) becomes
// \uDC80 to \uDCFF, a lone low surrogate, as Python's "surrogateescape" writes it: no text can hold one, so
// the string stays distinct from every other, and os.fsencode(json.loads(...)) gives back the exact bytes.
std::string JsonString(std::string_view bytes);

} // namespace lumora
