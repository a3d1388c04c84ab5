#pragma once

#include <string>

namespace lumora {

// Whether the result at destination can stand for the picture at source: it is a file (or a link to one) and
// was last changed no earlier than the source. A rerun passes over such pictures, so it resumes where a
// killed run stopped; results are renamed into place only once complete, so one that exists is whole. False
// when either cannot be looked at: the picture is then processed, and fails with the reason.
bool IsUpToDateResult(const std::string& destination, const std::string& source);

} // namespace lumora
