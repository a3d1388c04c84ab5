#pragma once

#include <string>

namespace lumora {

// "major.minor" of this build, as the caption and the About box show it.
std::string ShortVersionText();

} // namespace lumora
