#pragma once

#include <functional>

namespace lumora {

// Receives a decoder's or a filter's progress in percent, 0 to 100, on the thread that does the work.
using TProgressHandler = std::function<void(int percent)>;

} // namespace lumora
