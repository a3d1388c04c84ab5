#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora {

// A JPEG picture after a turn, with its size as it now stands.
struct TTurnedJpeg {
    std::vector<uint8_t> Bytes;
    int Width = 0;
    int Height = 0;
};

// A small JPEG picture (an EXIF thumbnail) turned and mirrored as EXIF's Orientation (2 to 8) says, so that
// it stands upright. Losslessly when the turn moves no partial block of pixels to an inner edge; otherwise
// decoded, turned pixel for pixel and encoded again, so that no edge is trimmed away. None when the data is
// not a JPEG that reads without a warning, declares more pixels than a thumbnail ever has, or the
// orientation turns nothing.
std::optional<TTurnedJpeg> TurnJpegUpright(std::span<const uint8_t> jpeg, uint32_t orientation);

} // namespace lumora
