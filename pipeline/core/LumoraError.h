#pragma once

#include <stdexcept>
#include <string>

namespace lumora {

// The one error type of the pipeline: a failure carries its message to whoever reports it.
class ELumoraError : public std::runtime_error {
  public:
    explicit ELumoraError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace lumora
