#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace lumora {

// Decodes bytes with Qt's reader for the given format ("png", "bmp", "tiff"...), never guessing another
// format from the content. Checks the declared size against the picture size limit before decoding.
QImage DecodeWithQt(std::span<const uint8_t> data, const char* format);

} // namespace lumora
