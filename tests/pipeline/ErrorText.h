#pragma once

#include "pipeline/core/LumoraError.h"

#include <functional>
#include <string>

namespace lumora::test {

// The message of the error the call raises, or "(no error)", so a table of bad inputs reads as text.
inline std::string ErrorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const ELumoraError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace lumora::test
