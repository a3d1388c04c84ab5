/*
 * Moves a checked position over a picture file's bytes. The fixed-width readers get their bytes
 * from Take, which compares the count with what remains before it moves the position, so a failed
 * read leaves the cursor where it was. Seek and Take report trouble through Fail, which throws.
 */
#include "pipeline/formats/PictureBytes.h"

#include "pipeline/core/LumoraError.h"

namespace lumora {

// The position just past the last byte is accepted: the cursor then stands at the end with nothing
// remaining.
void TPictureBytes::Seek(size_t position) {
    if (position > FData.size())
        Fail("an offset points to byte " + std::to_string(position) + " of a " +
             std::to_string(FData.size()) + "-byte file");
    FPosition = position;
}

std::span<const uint8_t> TPictureBytes::Take(size_t count) {
    if (count > Remaining())
        Fail("the file is cut short (it ends at byte " + std::to_string(FData.size()) + "; " +
             std::to_string(count) + " bytes were expected at byte " + std::to_string(FPosition) + ")");
    const std::span<const uint8_t> bytes = FData.subspan(FPosition, count);
    FPosition += count;
    return bytes;
}

uint16_t TPictureBytes::U16LE() {
    const auto b = Take(2);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t TPictureBytes::U32LE() {
    const auto b = Take(4);
    // The bytes are widened before the shift, since a high byte shifted by 24 would reach the sign
    // bit of an int.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint16_t TPictureBytes::U16BE() {
    const auto b = Take(2);
    return uint16_t((b[0] << 8) | b[1]);
}

uint32_t TPictureBytes::U32BE() {
    const auto b = Take(4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void TPictureBytes::Fail(const std::string& reason) const {
    throw ELumoraError("Cannot decode the " + FFormatName + " picture: " + reason);
}

} // namespace lumora
