/*
 * Builds a HEIF file by hand around one tile that libheif has coded. The tile's property boxes and
 * coded bytes are cut out of a file from HeifOf, then new ftyp, meta and mdat boxes are written
 * that put the tile below a chain of grid items. Item ids, the order of the ipco properties and
 * the 12-byte grid records in idat are named from several boxes, so iinf, iref, ipma and iloc must
 * change together. The meta box is laid out twice, because the tile's file offset depends on its
 * length.
 */
#include "HeifGridFixtures.h"

#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumora::test {

namespace {

using TBytes = std::vector<uint8_t>;

// Writes the low `bytes` bytes of the value, most significant first: 0x1234 in 2 bytes gives 12
// 34. Higher bits are dropped without a check, so the field must be wide enough for the value.
void Append(TBytes& out, uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}
void Append(TBytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
// `bytes` must be another vector than `out`: a vector cannot insert a range of itself.
void Append(TBytes& out, const TBytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The size in front counts its own 8 header bytes: 12 bytes of content make a box that states 20.
TBytes Box(std::string_view type, const TBytes& content) {
    TBytes box;
    box.reserve(content.size() + 8); // also keeps GCC 12 from a false stringop-overflow warning
    Append(box, content.size() + 8, 4);
    Append(box, type);
    Append(box, content);
    return box;
}
// The version fills the top byte and the flags the lower three, so version 2 without flags gives
// 02 00 00 00 before the content.
TBytes FullBox(std::string_view type, int version, uint32_t flags, const TBytes& content) {
    TBytes body;
    Append(body, uint32_t(version) << 24 | flags, 4);
    Append(body, content);
    return Box(type, body);
}

// The boxes laid one after another in `bytes`, as type and content (files from libheif: 32-bit sizes).
std::vector<std::pair<std::string, TBytes>> BoxesIn(const TBytes& bytes, size_t from = 0) {
    // `from` skips what stands before the first inner box, such as the 4 bytes of version and
    // flags in meta. Fewer than 8 bytes left at the end are ignored, as no header fits in them.
    std::vector<std::pair<std::string, TBytes>> boxes;
    for (size_t at = from; at + 8 <= bytes.size();) {
        const size_t size = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                            size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // A size below 8 cannot cover its own header, and a size of 0 would keep the loop at the
        // same place for ever.
        if (size < 8 || at + size > bytes.size())
            throw std::runtime_error("unexpected box layout from libheif");
        boxes.emplace_back(std::string(bytes.begin() + ptrdiff_t(at + 4), bytes.begin() + ptrdiff_t(at + 8)),
                           TBytes(bytes.begin() + ptrdiff_t(at + 8), bytes.begin() + ptrdiff_t(at + size)));
        at += size;
    }
    return boxes;
}
// Returns a reference into `boxes`, so the list must live as long as the result is used. The first
// box of the type wins.
const TBytes& Content(const std::vector<std::pair<std::string, TBytes>>& boxes, std::string_view type) {
    for (const auto& [name, content] : boxes)
        if (name == type) return content;
    throw std::runtime_error("libheif wrote no " + std::string(type) + " box");
}

// The properties and the coded data of a one-picture file from libheif.
struct TCodedTile {
    std::vector<TBytes> Properties; // whole boxes: decoder configuration, ispe, colour
    TBytes Data;
};

TCodedTile CodedTile(const TBitmap32& tile, THeifCodec codec) {
    const TBytes file = HeifOf(tile, {.Codec = codec});
    const auto top = BoxesIn(file);
    const auto meta = BoxesIn(Content(top, "meta"), 4);
    // The inner list is a temporary that lives to the end of this statement, long enough for the
    // outer BoxesIn to copy the contents out.
    const auto ipco = BoxesIn(Content(BoxesIn(Content(meta, "iprp")), "ipco"));
    // The whole mdat becomes the tile's data, so the coded file must hold nothing else in it.
    TCodedTile coded{{}, Content(top, "mdat")};
    // BoxesIn took the headers off, so Box puts them back. The order of ipco is kept.
    for (const auto& [type, content] : ipco)
        coded.Properties.push_back(Box(type, content));
    return coded;
}

TBytes Ispe(uint32_t width, uint32_t height) {
    TBytes size;
    Append(size, width, 4);
    Append(size, height, 4);
    return FullBox("ispe", 0, 0, size);
}

} // namespace

std::vector<uint8_t> HeifOfGrids(const TBitmap32& tile, const std::vector<THeifGrid>& grids,
                                 THeifCodec codec) {
    const TCodedTile coded = CodedTile(tile, codec);
    const std::string_view brand = codec == THeifCodec::Hevc ? "heic" : "avif";
    const std::string_view tileType = codec == THeifCodec::Hevc ? "hvc1" : "av01";
    // Item 1 is the tile, item 2 + i the grid i.
    const auto gridId = [](size_t index) { return uint32_t(index + 2); };
    const uint32_t itemCount = uint32_t(grids.size() + 1);

    TBytes ftyp;
    Append(ftyp, brand);
    Append(ftyp, 0, 4);
    Append(ftyp, "mif1");
    Append(ftyp, brand);
    Append(ftyp, "miaf");

    TBytes handler(4, 0);
    Append(handler, "pict");
    handler.resize(handler.size() + 13, 0); // reserved words and an empty name

    TBytes pitm;
    // Without grids the tile itself is the primary picture.
    Append(pitm, grids.empty() ? 1 : gridId(0), 2);

    TBytes iinf;
    Append(iinf, itemCount, 2);
    // Each entry is the id, a protection index of 0, the item type and an empty name, which is a
    // single NUL.
    for (uint32_t id = 1; id <= itemCount; ++id) {
        TBytes entry;
        Append(entry, id, 2);
        Append(entry, 0, 2);
        Append(entry, id == 1 ? tileType : "grid");
        entry.push_back(0);
        Append(iinf, FullBox("infe", 2, 0, entry));
    }

    TBytes iref, idat;
    for (size_t i = 0; i < grids.size(); ++i) {
        // With two grids, item 2 refers to item 3, and item 3 to the tile, item 1. The same id is
        // repeated once for each cell, and the count has 16 bits, so Columns x Rows may reach
        // 65535 at most.
        const uint32_t below = i + 1 < grids.size() ? gridId(i + 1) : 1;
        const int count = grids[i].Columns * grids[i].Rows;
        TBytes dimg;
        Append(dimg, gridId(i), 2);
        Append(dimg, uint32_t(count), 2);
        for (int k = 0; k < count; ++k)
            Append(dimg, below, 2);
        Append(iref, Box("dimg", dimg));
        // Each grid takes 12 bytes here, four of one byte and two of four; iloc relies on that
        // length. Rows and columns are stored less one, so a byte covers 1 to 256.
        idat.push_back(0);
        idat.push_back(1); // 32-bit sizes
        idat.push_back(uint8_t(grids[i].Rows - 1));
        idat.push_back(uint8_t(grids[i].Columns - 1));
        Append(idat, grids[i].Width, 4);
        Append(idat, grids[i].Height, 4);
    }

    // The tile's own properties, then one ispe for each size of grid.
    TBytes ipco;
    for (const TBytes& property : coded.Properties)
        Append(ipco, property);
    std::map<std::pair<uint32_t, uint32_t>, size_t> ispeIndex;
    for (const THeifGrid& grid : grids) {
        const auto size = std::make_pair(grid.Width, grid.Height);
        if (ispeIndex.contains(size)) continue;
        Append(ipco, Ispe(grid.Width, grid.Height));
        // Property indices start at 1. The right side is evaluated before the new key is inserted,
        // so with 3 tile properties the first size gets 3 + 0 + 1 = 4.
        ispeIndex[size] = coded.Properties.size() + ispeIndex.size() + 1;
    }
    // An index has 7 bits in ipma, as the top bit of its byte marks the property as essential.
    if (coded.Properties.size() + ispeIndex.size() > 127) throw std::runtime_error("too many grid sizes");
    TBytes ipma;
    Append(ipma, itemCount, 4);
    Append(ipma, 1, 2);
    ipma.push_back(uint8_t(coded.Properties.size()));
    for (size_t p = 1; p <= coded.Properties.size(); ++p)
        ipma.push_back(uint8_t(0x80 | p));
    for (size_t i = 0; i < grids.size(); ++i) {
        Append(ipma, gridId(i), 2);
        ipma.push_back(1);
        ipma.push_back(uint8_t(0x80 | ispeIndex.at({grids[i].Width, grids[i].Height})));
    }

    // Locations: the tile in the mdat (at an offset known once the meta box is laid out), the grids in idat.
    const auto meta = [&](uint32_t tileOffset) {
        TBytes iloc;
        iloc.push_back(0x44); // 4-byte offsets and lengths
        iloc.push_back(0x00); // no base offset, no index
        Append(iloc, itemCount, 2);
        Append(iloc, 1, 2);
        Append(iloc, 0, 2); // construction method: file offset
        Append(iloc, 0, 2);
        Append(iloc, 1, 2);
        Append(iloc, tileOffset, 4);
        Append(iloc, coded.Data.size(), 4);
        for (size_t i = 0; i < grids.size(); ++i) {
            Append(iloc, gridId(i), 2);
            Append(iloc, 1, 2); // construction method: idat
            Append(iloc, 0, 2);
            Append(iloc, 1, 2);
            // Counted from the start of the idat content: grid 2 has its record at 24.
            Append(iloc, i * 12, 4);
            Append(iloc, 12, 4);
        }
        TBytes content = FullBox("hdlr", 0, 0, handler);
        Append(content, FullBox("pitm", 0, 0, pitm));
        Append(content, FullBox("iinf", 0, 0, iinf));
        Append(content, FullBox("iref", 0, 0, iref));
        TBytes iprp = Box("ipco", ipco);
        Append(iprp, FullBox("ipma", 0, 0, ipma));
        Append(content, Box("iprp", iprp));
        Append(content, Box("idat", idat));
        Append(content, FullBox("iloc", 1, 0, iloc));
        return FullBox("meta", 0, 0, content);
    };
    TBytes file = Box("ftyp", ftyp);
    // The offset field is 4 bytes whatever its value, so a trial run with 0 gives the final
    // length. The tile then starts after ftyp, meta and the 8 header bytes of the mdat.
    const size_t metaSize = meta(0).size();
    Append(file, meta(uint32_t(file.size() + metaSize + 8)));
    Append(file, Box("mdat", coded.Data));
    return file;
}

} // namespace lumora::test
