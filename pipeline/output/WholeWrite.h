#pragma once

#include <cstdint>
#include <span>

namespace lumora {

// Writes every byte to fd, however many calls it takes; false with errno set when a write fails.
bool WriteWhole(int fd, std::span<const uint8_t> bytes);

} // namespace lumora
