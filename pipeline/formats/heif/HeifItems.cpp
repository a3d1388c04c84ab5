/*
 * Turns the bytes of a HEIF or AVIF file into a table of its items, decoding no picture. Control
 * starts in ReadHeifItems, which splits the file into boxes, lets the item types, references and
 * properties fill the table by item id, and then goes over the table once more to attach each
 * item's data and read the sizes found at its start. The fields are read by TFieldReader and the
 * nesting of boxes is followed by BoxesIn; both answer cut-short input by yielding less, not by
 * throwing. Item data and properties are views into the caller's bytes, which must therefore
 * outlive the table. AlphaItemOf works later, on the finished table alone.
 */
#include "pipeline/formats/heif/HeifItems.h"

#include "pipeline/formats/heif/CodedPictureSize.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lumora {

namespace {

// Big-endian fields read one after the other; a read past the end yields nothing and leaves the reader
// exhausted, so a cut-short box simply ends.
class TFieldReader {
  public:
    explicit TFieldReader(std::span<const uint8_t> bytes) : FBytes(bytes) {}

    std::optional<uint64_t> Read(size_t size) {
        // FPosition never passes the size, so the subtraction cannot wrap. A size of 0 gets
        // through even at the end and yields 0 without moving; ReadLocations relies on that for
        // fields whose declared width is zero.
        if (size > FBytes.size() - FPosition) {
            FPosition = FBytes.size();
            return std::nullopt;
        }
        uint64_t value = 0;
        // The first byte ends up highest: the bytes 00 00 01 00 give 256.
        for (size_t i = 0; i < size; ++i)
            value = value << 8 | FBytes[FPosition++];
        return value;
    }
    // A field of 16 bits in version 0 of a box and of 32 bits in later versions.
    std::optional<uint64_t> ReadId(int version) { return Read(version == 0 ? 2 : 4); }
    // The four bytes of a full box's version and flags.
    std::optional<uint64_t> ReadVersionAndFlags() { return Read(4); }

    std::span<const uint8_t> Rest() const { return FBytes.subspan(FPosition); }
    bool AtEnd() const { return FPosition >= FBytes.size(); }

  private:
    std::span<const uint8_t> FBytes;
    size_t FPosition = 0;
};

// Both spans point into the bytes the box was found in, so a copy of a TBox stays valid after the
// vector that held it is gone, as long as those bytes live.
struct TBox {
    uint32_t Type = 0;
    std::span<const uint8_t> Whole;   // header included
    std::span<const uint8_t> Content; // after the header
};

// The boxes laid one after another in `bytes`, up to the first that does not fit.
std::vector<TBox> BoxesIn(std::span<const uint8_t> bytes) {
    std::vector<TBox> boxes;
    size_t position = 0;
    // At least eight bytes remain on entry, so the two reads of size and type below cannot come
    // back empty and are dereferenced unchecked.
    while (bytes.size() - position >= 8) {
        TFieldReader header(bytes.subspan(position));
        uint64_t size = *header.Read(4);
        const uint32_t type = uint32_t(*header.Read(4));
        size_t headerSize = 8;
        // A 32-bit size of 1 means that the real size follows the type as 64 bits, making the
        // header 16 bytes long. A size of 0 means that the box runs to the end of the enclosing
        // bytes.
        if (size == 1) {
            const std::optional<uint64_t> large = header.Read(8);
            if (!large) break;
            size = *large;
            headerSize = 16;
        } else if (size == 0) {
            size = bytes.size() - position;
        }
        // The size counts the header too. Refusing one smaller than the header keeps the content
        // length from wrapping and makes every turn advance; refusing one larger than what remains
        // keeps `position` within the bytes.
        if (size < headerSize || size > bytes.size() - position) break;
        boxes.push_back({type, bytes.subspan(position, size_t(size)),
                         bytes.subspan(position + headerSize, size_t(size) - headerSize)});
        position += size_t(size);
    }
    return boxes;
}

// The first box of the type wins. The pointer leads into `boxes`, so the vector must stay alive
// and unchanged while it is used.
const TBox* FindBox(const std::vector<TBox>& boxes, uint32_t type) {
    for (const TBox& box : boxes)
        if (box.Type == type) return &box;
    return nullptr;
}

// Where an item's data lies: in the file (construction method 0) or in the meta box's idat (1).
struct TItemLocation {
    int Method = 0;
    std::vector<std::pair<uint64_t, uint64_t>> Extents; // offset and length; length 0 runs to the end
};

// Maps item ids to the places of their data. Widths of the offset, length and base fields are
// declared once at the head of the box and apply to all of its entries; if an id comes twice, the
// later entry replaces the earlier.
std::map<uint32_t, TItemLocation> ReadLocations(std::span<const uint8_t> iloc) {
    std::map<uint32_t, TItemLocation> locations;
    TFieldReader reader(iloc);
    const std::optional<uint64_t> versionAndFlags = reader.ReadVersionAndFlags();
    const std::optional<uint64_t> sizes = reader.Read(2);
    if (!versionAndFlags || !sizes) return locations;
    const int version = int(*versionAndFlags >> 24);
    // Each width is four bits, counted in bytes: 0x4480 gives offsets of 4, lengths of 4 and a
    // base of 8. The lowest four bits are an index width in versions 1 and 2 only, so in other
    // versions it is taken as 0 and the read of the index consumes nothing.
    const size_t offsetSize = *sizes >> 12 & 15, lengthSize = *sizes >> 8 & 15, baseSize = *sizes >> 4 & 15;
    const size_t indexSize = version == 1 || version == 2 ? *sizes & 15 : 0;
    const std::optional<uint64_t> count = reader.Read(version < 2 ? 2 : 4);
    // The count comes from the file and may be far larger than the box can hold, so the loop also
    // stops once the reader is exhausted.
    for (uint64_t i = 0; count && i < *count && !reader.AtEnd(); ++i) {
        const std::optional<uint64_t> id = reader.Read(version < 2 ? 2 : 4);
        TItemLocation location;
        // The construction method is the low four bits of a 16-bit field that only versions 1 and
        // 2 have; elsewhere it stays 0, data in the file itself.
        if (version == 1 || version == 2) location.Method = int(reader.Read(2).value_or(0) & 15);
        reader.Read(2); // data reference index
        const uint64_t base = reader.Read(baseSize).value_or(0);
        const std::optional<uint64_t> extents = reader.Read(2);
        for (uint64_t e = 0; extents && e < *extents && !reader.AtEnd(); ++e) {
            reader.Read(indexSize);
            const std::optional<uint64_t> offset = reader.Read(offsetSize);
            const std::optional<uint64_t> length = reader.Read(lengthSize);
            // Extents are relative to the item's base. With an offset width of 0 the offset reads
            // as 0 and the base alone gives the place; with a length width of 0 the length is 0,
            // which ReadItemData takes as running to the end.
            if (offset && length) location.Extents.emplace_back(base + *offset, *length);
        }
        if (id) locations[uint32_t(*id)] = std::move(location);
    }
    return locations;
}

// The item's data, extent by extent, each clipped to its source; whether all of it lies within.
void ReadItemData(THeifItem& item, const TItemLocation& location, std::span<const uint8_t> file,
                  std::span<const uint8_t> idat) {
    // Offsets count from the start of the whole file for method 0 and from the start of the idat
    // content for method 1. Any other method gets an empty source and is marked as not found.
    const std::span<const uint8_t> source = location.Method == 0   ? file
                                            : location.Method == 1 ? idat
                                                                   : std::span<const uint8_t>();
    item.DataFound = location.Method <= 1;
    for (const auto& [offset, length] : location.Extents) {
        if (offset >= source.size()) {
            item.DataFound = false;
            break;
        }
        const uint64_t available = source.size() - offset;
        // A clipped extent is still kept, so that headers at its start can be read. In a source of
        // 1000 bytes, an extent at 900 of length 200 yields the last 100 bytes and DataFound
        // becomes false.
        if (length > available) item.DataFound = false;
        item.Data.push_back(
            source.subspan(size_t(offset), size_t(length == 0 ? available : std::min(length, available))));
    }
}

// The first bytes of an item's data, its extents joined.
std::vector<uint8_t> DataStart(const std::vector<std::span<const uint8_t>>& extents, size_t wanted) {
    std::vector<uint8_t> data;
    for (const std::span<const uint8_t> extent : extents) {
        // `take` never exceeds what is still wanted, so the subtraction cannot wrap; once enough
        // is gathered, the remaining extents add nothing.
        const size_t take = std::min(extent.size(), wanted - data.size());
        data.insert(data.end(), extent.begin(), extent.begin() + ptrdiff_t(take));
    }
    return data;
}

// The output size a grid or overlay item states at the start of its data.
void ReadCanvas(THeifItem& item, const std::vector<uint8_t>& data) {
    TFieldReader reader(data);
    reader.Read(1); // version
    // Bit 0 of the flags chooses 32-bit sides over 16-bit ones.
    const bool wide = reader.Read(1).value_or(0) & 1;
    if (item.Type == FourCc("grid")) {
        // Rows come before columns in the data, and the declarators are evaluated in that order.
        // Bytes 5 and 7 mean 6 rows and 8 columns, so neither count can be 0 once read.
        const std::optional<uint64_t> rows = reader.Read(1), columns = reader.Read(1); // each less one
        if (!rows || !columns) return;
        item.GridRows = uint32_t(*rows) + 1;
        item.GridColumns = uint32_t(*columns) + 1;
    } else {
        reader.Read(8); // the fill colour's four 16-bit samples
    }
    const std::optional<uint64_t> width = reader.Read(wide ? 4 : 2), height = reader.Read(wide ? 4 : 2);
    // Both sides are stored or neither; a grid cut short here keeps the rows and columns already
    // set.
    if (!width || !height) return;
    item.CanvasWidth = uint32_t(*width);
    item.CanvasHeight = uint32_t(*height);
}

// Fills in item types, creating the table entry of each id not met before. An entry box too short
// for its version reads as version 0 and is skipped.
void ReadItemTypes(std::span<const uint8_t> iinf, THeifItems& items) {
    TFieldReader reader(iinf);
    const int version = int(reader.ReadVersionAndFlags().value_or(0) >> 24);
    reader.ReadId(version); // entry count; the boxes that follow are what counts
    for (const TBox& infe : BoxesIn(reader.Rest())) {
        if (infe.Type != FourCc("infe")) continue;
        TFieldReader entry(infe.Content);
        const int entryVersion = int(entry.ReadVersionAndFlags().value_or(0) >> 24);
        if (entryVersion < 2) continue; // no item type before version 2
        // Version 2 has 16-bit ids and later versions 32-bit ones, unlike the boxes served by
        // ReadId, which widen from version 1 on.
        const std::optional<uint64_t> id = entry.Read(entryVersion == 2 ? 2 : 4);
        entry.Read(2); // protection index
        const std::optional<uint64_t> type = entry.Read(4);
        if (id && type) items.Items[uint32_t(*id)].Type = uint32_t(*type);
    }
}

// Records the item links that the rest of the code follows: a dimg reference lists the items its
// owner is built from, an auxl reference the items its owner is auxiliary to. Ids are appended in
// file order with repeats kept, because the grid decoder finds a tile's row and column from its
// position in Sources.
void ReadDerivations(std::span<const uint8_t> iref, THeifItems& items) {
    TFieldReader reader(iref);
    const int version = int(reader.ReadVersionAndFlags().value_or(0) >> 24);
    for (const TBox& reference : BoxesIn(reader.Rest())) {
        if (reference.Type != FourCc("dimg") && reference.Type != FourCc("auxl")) continue;
        TFieldReader fields(reference.Content);
        const std::optional<uint64_t> from = fields.ReadId(version);
        const std::optional<uint64_t> count = fields.Read(2);
        if (!from || !count) continue;
        THeifItem& item = items.Items[uint32_t(*from)];
        std::vector<uint32_t>& to = reference.Type == FourCc("dimg") ? item.Sources : item.AuxiliaryFor;
        for (uint64_t i = 0; i < *count; ++i) {
            const std::optional<uint64_t> id = fields.ReadId(version);
            if (!id) break;
            to.push_back(uint32_t(*id));
        }
    }
}

// Each coded item's decoder configuration box (hvcC, av1C).
using TConfigurations = std::map<uint32_t, TBox>;

// The ispe sizes go into the items; the decoder configurations are returned.
TConfigurations ReadProperties(std::span<const uint8_t> iprp, THeifItems& items) {
    TConfigurations configurations;
    const std::vector<TBox> children = BoxesIn(iprp);
    const TBox* ipco = FindBox(children, FourCc("ipco"));
    const TBox* ipma = FindBox(children, FourCc("ipma"));
    if (!ipco || !ipma) return configurations;
    const std::vector<TBox> properties = BoxesIn(ipco->Content);
    TFieldReader reader(ipma->Content);
    const uint64_t versionAndFlags = reader.ReadVersionAndFlags().value_or(0);
    const int version = int(versionAndFlags >> 24);
    const bool wideIndex = versionAndFlags & 1;
    const std::optional<uint64_t> count = reader.Read(4);
    for (uint64_t i = 0; count && i < *count && !reader.AtEnd(); ++i) {
        const std::optional<uint64_t> id = reader.ReadId(version);
        const std::optional<uint64_t> associations = reader.Read(1);
        for (uint64_t a = 0; id && associations && a < *associations; ++a) {
            const std::optional<uint64_t> association = reader.Read(wideIndex ? 2 : 1);
            if (!association) break;
            // The top bit is the essential flag and the bits below it a 1-based index into ipco,
            // with 0 for no property. In the narrow form 0x83 is essential and index 3, hence
            // properties[2]; the wide form of the same is 0x8003.
            const uint64_t index = *association & (wideIndex ? 0x7FFF : 0x7F);
            if (index == 0 || index > properties.size()) continue;
            const TBox& property = properties[index - 1];
            const bool essential = *association >> (wideIndex ? 15 : 7) & 1;
            items.Items[uint32_t(*id)].Properties.push_back(
                {property.Type, property.Whole, property.Content, essential});
            // The box is copied out because `properties` ends with this function. If an item has
            // several configurations, the last one associated with it stays.
            if (property.Type == FourCc("hvcC") || property.Type == FourCc("av1C"))
                configurations[uint32_t(*id)] = property;
            if (property.Type != FourCc("ispe")) continue;
            TFieldReader ispe(property.Content);
            ispe.ReadVersionAndFlags();
            const std::optional<uint64_t> width = ispe.Read(4), height = ispe.Read(4);
            if (!width || !height) continue;
            THeifItem& item = items.Items[uint32_t(*id)];
            item.Width = uint32_t(*width);
            item.Height = uint32_t(*height);
        }
    }
    return configurations;
}

// The size the stream of a coded item declares, from its configuration and the start of its data.
void ReadCodedSize(THeifItem& item, const TBox& configuration, const std::vector<uint8_t>& dataStart) {
    // The configuration is one of hvcC or av1C, the only types ReadProperties collects, so
    // whatever is not hvcC is AV1. This size is kept apart from the ispe size since the two may
    // disagree, and CheckHeifItems holds each to the limit.
    const TCodedSize size = configuration.Type == FourCc("hvcC")
                                ? HevcCodedSize(configuration.Content, dataStart)
                                : Av1CodedSize(configuration.Content, dataStart);
    item.CodedWidth = size.Width;
    item.CodedHeight = size.Height;
}

bool IsAlphaProperty(const THeifProperty& property) {
    if (property.Type != FourCc("auxC")) return false;
    constexpr size_t kVersionAndFlagsSize = 4;
    // The clamp keeps subspan within bounds for a box shorter than its version and flags. The name
    // ends at its zero byte, or at the end of the box if it has none.
    const std::span<const uint8_t> name =
        property.Content.subspan(std::min(kVersionAndFlagsSize, property.Content.size()));
    const std::string_view text(reinterpret_cast<const char*>(name.data()),
                                std::find(name.begin(), name.end(), 0) - name.begin());
    return text == "urn:mpeg:hevc:2015:auxid:1" || text == "urn:mpeg:avc:2015:auxid:1" ||
           text == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
}

} // namespace

// Finds the alpha picture of an item, or 0 if there is none or more than one. A candidate must be
// auxiliary to exactly this item: one that lists a second item, or the same item twice, does not
// match.
uint32_t AlphaItemOf(const THeifItems& items, uint32_t id) {
    uint32_t found = 0;
    for (const auto& [candidate, item] : items.Items) {
        if (item.AuxiliaryFor != std::vector<uint32_t>{id} ||
            std::none_of(item.Properties.begin(), item.Properties.end(), IsAlphaProperty))
            continue;
        if (found) return 0;
        found = candidate;
    }
    return found;
}

THeifItems ReadHeifItems(std::span<const uint8_t> file) {
    THeifItems items;
    const std::vector<TBox> top = BoxesIn(file);
    const TBox* meta = FindBox(top, FourCc("meta"));
    constexpr size_t kVersionAndFlagsSize = 4;
    // The meta box carries version and flags ahead of its child boxes; they must be skipped, or
    // the first child's header would be read four bytes early.
    if (!meta || meta->Content.size() < kVersionAndFlagsSize) return items;
    const std::vector<TBox> boxes = BoxesIn(meta->Content.subspan(kVersionAndFlagsSize));
    if (const TBox* pitm = FindBox(boxes, FourCc("pitm"))) {
        TFieldReader reader(pitm->Content);
        // The version is read first, as the argument of ReadId, and decides the width of the id
        // that follows it.
        items.PrimaryId =
            uint32_t(reader.ReadId(int(reader.ReadVersionAndFlags().value_or(0) >> 24)).value_or(0));
    }
    if (const TBox* iinf = FindBox(boxes, FourCc("iinf"))) ReadItemTypes(iinf->Content, items);
    if (const TBox* iref = FindBox(boxes, FourCc("iref"))) ReadDerivations(iref->Content, items);
    TConfigurations configurations;
    if (const TBox* iprp = FindBox(boxes, FourCc("iprp")))
        configurations = ReadProperties(iprp->Content, items);
    const TBox* iloc = FindBox(boxes, FourCc("iloc"));
    if (!iloc) return items;
    const TBox* idat = FindBox(boxes, FourCc("idat"));
    const std::span<const uint8_t> idatContent = idat ? idat->Content : std::span<const uint8_t>();
    const std::map<uint32_t, TItemLocation> locations = ReadLocations(iloc->Content);
    // Runs after the readers above, since it needs each item's type and configuration to know what
    // its data starts with. Only ids already in the table are visited, so a location for any other
    // id is ignored.
    for (auto& [id, item] : items.Items) {
        const auto location = locations.find(id);
        if (location == locations.end()) continue;
        ReadItemData(item, location->second, file, idatContent);
        if (item.Type == FourCc("grid") || item.Type == FourCc("iovl")) {
            constexpr size_t kCanvasFieldsEnd = 20;
            // Twenty bytes cover both layouts: with 32-bit sides an overlay needs 1 + 1 + 8 + 4 +
            // 4 = 18 and a grid 1 + 1 + 1 + 1 + 4 + 4 = 12.
            ReadCanvas(item, DataStart(item.Data, kCanvasFieldsEnd));
        } else if (const auto configuration = configurations.find(id);
                   configuration != configurations.end()) {
            // Parameter sets come before the first picture's data, within its first bytes in any real file.
            constexpr size_t kHeadersEnd = 64 * 1024;
            ReadCodedSize(item, configuration->second, DataStart(item.Data, kHeadersEnd));
        }
    }
    return items;
}

} // namespace lumora
