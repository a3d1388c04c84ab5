#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace lumora {

// One image item of a HEIF or AVIF file as its boxes declare it.
struct THeifItem {
    uint32_t Type = 0;              // the four characters of its infe box, big-endian ('grid', 'hvc1', ...)
    uint32_t Width = 0, Height = 0; // its ispe property; 0 x 0 without one
    uint32_t CanvasWidth = 0;       // the output size a grid or overlay describes in its own data, which
    uint32_t CanvasHeight = 0;      // libheif allocates whatever ispe says; 0 x 0 for other items
    uint32_t CodedWidth = 0;        // the size the headers of a coded item's stream declare, which its
    uint32_t CodedHeight = 0;       // decoder allocates whatever ispe says; 0 x 0 when unknown
    std::vector<uint32_t> Sources;  // the items it is derived from ('dimg'), in order and with repeats
};

// The image items of a HEIF or AVIF file, read from its meta box without libheif, so that a structure
// libheif would spend minutes or gigabytes on can be refused first. A box cut short or out of place ends
// the reading of its parent; what was read up to there is kept, and libheif judges the rest.
struct THeifItems {
    std::map<uint32_t, THeifItem> Items; // by item ID
};

THeifItems ReadHeifItems(std::span<const uint8_t> file);

} // namespace lumora
