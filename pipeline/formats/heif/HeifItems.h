#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace lumora {

// A property box associated with an item, as it lies in the file.
struct THeifProperty {
    uint32_t Type = 0;                // its four characters, big-endian ('hvcC', 'ispe', 'clap', ...)
    std::span<const uint8_t> Box;     // the whole box, header included
    std::span<const uint8_t> Content; // after the header
    bool Essential = false;
};

// One image item of a HEIF or AVIF file as its boxes declare it. Its spans point into the file's bytes.
struct THeifItem {
    uint32_t Type = 0;              // the four characters of its infe box, big-endian ('grid', 'hvc1', ...)
    uint32_t Width = 0, Height = 0; // its ispe property; 0 x 0 without one
    uint32_t CanvasWidth = 0;       // the output size a grid or overlay describes in its own data, which
    uint32_t CanvasHeight = 0;      // libheif allocates whatever ispe says; 0 x 0 for other items
    uint32_t GridColumns = 0;       // a grid's layout from its own data; 0 x 0 for other items
    uint32_t GridRows = 0;
    uint32_t CodedWidth = 0;               // the size the headers of a coded item's stream declare, which its
    uint32_t CodedHeight = 0;              // decoder allocates whatever ispe says; 0 x 0 when unknown
    std::vector<uint32_t> Sources;         // the items it is derived from ('dimg'), in order and with repeats
    std::vector<uint32_t> AuxiliaryFor; // the items it is an auxiliary picture of ('auxl'): alpha, depth...
    std::vector<THeifProperty> Properties; // in the order they are associated
    // Its data, extent by extent, as far as it lies within the bytes it points to; DataFound tells whether
    // all of it does (false too without a location).
    std::vector<std::span<const uint8_t>> Data;
    bool DataFound = false;
};

// The image items of a HEIF or AVIF file, read from its meta box without libheif, so that a structure
// libheif would spend minutes or gigabytes on can be refused first. A box cut short or out of place ends
// the reading of its parent; what was read up to there is kept, and libheif judges the rest.
struct THeifItems {
    std::map<uint32_t, THeifItem> Items; // by item ID
    uint32_t PrimaryId = 0;              // from its pitm box; 0 without one
};

// The bytes must outlive the items, which point into them.
THeifItems ReadHeifItems(std::span<const uint8_t> file);

// The item that holds the alpha of item `id`: auxiliary to it alone, with an auxC property naming alpha in
// one of the ways HEIF and AVIF write it. 0 when there is none, or more than one.
uint32_t AlphaItemOf(const THeifItems& items, uint32_t id);

// The four characters of an item or box type as one big-endian number.
constexpr uint32_t FourCc(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

} // namespace lumora
