/*
 * Writes a small HEIF or AVIF file in memory around one item: ftyp, then meta, then mdat with the
 * item's bytes. SingleItemHeifFile first refuses what the narrow fields cannot hold, then calls
 * Meta twice: once with zeros to learn its size, and once with the offset that follows from it.
 * Boxes are built from the inside out, so each length is known when its header is written.
 */
#include "pipeline/formats/heif/HeifSingleItemFile.h"

#include "pipeline/core/LumoraError.h"

#include <limits>
#include <string>

namespace lumora {

namespace {

[[noreturn]] void ThrowDamaged(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + reason);
}

// Big-endian fields and boxes written one after the other.
class TBoxWriter {
  public:
    // The highest byte goes first: Field(0x1234, 2) appends 0x12, then 0x34. Bits above the given
    // bytes are dropped silently, so ranges have to be checked beforehand.
    TBoxWriter& Field(uint64_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            FBytes.push_back(uint8_t(value >> shift));
        return *this;
    }
    TBoxWriter& Bytes(std::span<const uint8_t> bytes) {
        FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A box of `type` around what `content` holds; a full box when version and flags are given.
    TBoxWriter& Box(uint32_t type, const TBoxWriter& content) {
        // The size counts its own 8 header bytes. The pitm box below holds 2 bytes plus 4 for
        // version and flags, and so states 14.
        return Field(content.FBytes.size() + 8, 4).Field(type, 4).Bytes(content.FBytes);
    }
    TBoxWriter& FullBox(uint32_t type, int version, uint32_t flags, const TBoxWriter& content) {
        return Box(type, TBoxWriter().Field(uint32_t(version) << 24 | flags, 4).Bytes(content.FBytes));
    }

    size_t Size() const { return FBytes.size(); }
    // Gives the bytes away without a copy, so it has to be the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(FBytes); }

  private:
    std::vector<uint8_t> FBytes;
};

// The same number goes into infe, pitm, ipma and iloc, which is how these boxes refer to one item.
constexpr uint32_t kItemId = 1;
constexpr size_t kMostAssociations = 255; // their count is one byte
constexpr uint32_t kWideIndices = 1;      // ipma flag: property indices of 15 bits, not 7
// The top bit of a one-byte index marks the property essential, which leaves 7 bits for the
// number.
constexpr size_t kMostNarrowIndex = 127;

TBoxWriter FileType(uint32_t itemType) {
    const uint32_t brand = itemType == FourCc("av01") ? FourCc("avif") : FourCc("heic");
    return TBoxWriter()
        .Field(brand, 4)
        .Field(0, 4)
        .Field(FourCc("mif1"), 4)
        .Field(brand, 4)
        .Field(FourCc("miaf"), 4);
}

TBoxWriter Meta(const THeifItem& item, uint64_t dataOffset, uint64_t dataSize) {
    const TBoxWriter handler = TBoxWriter().Field(0, 4).Field(FourCc("pict"), 4).Field(0, 12).Field(0, 1);
    const TBoxWriter entry = TBoxWriter().Field(kItemId, 2).Field(0, 2).Field(item.Type, 4).Field(0, 1);
    const TBoxWriter itemInfo = TBoxWriter().Field(1, 2).FullBox(FourCc("infe"), 2, 0, entry);

    TBoxWriter container;
    // Boxes are copied in association order, headers included, so the first becomes property 1 in
    // ipco, the second property 2. One that is listed twice is written twice.
    for (const THeifProperty& property : item.Properties)
        container.Bytes(property.Box);
    const bool wide = item.Properties.size() > kMostNarrowIndex;
    TBoxWriter associations;
    associations.Field(1, 4).Field(kItemId, 2).Field(item.Properties.size(), 1);
    for (size_t index = 1; index <= item.Properties.size(); ++index) {
        const uint64_t essential = item.Properties[index - 1].Essential ? 1 : 0;
        // An essential third property is 0x80 | 3 = 0x83 in one byte; with wide indices an
        // essential property 130 is 0x8000 | 130 = 0x8082.
        associations.Field(essential << (wide ? 15 : 7) | index, wide ? 2 : 1);
    }
    const TBoxWriter properties = TBoxWriter()
                                      .Box(FourCc("ipco"), container)
                                      .FullBox(FourCc("ipma"), 0, wide ? kWideIndices : 0, associations);

    // 4-byte offsets and lengths, no base offset; one extent holding all of the item's data.
    const TBoxWriter location = TBoxWriter()
                                    .Field(0x44, 1)
                                    .Field(0, 1)
                                    .Field(1, 2)
                                    .Field(kItemId, 2)
                                    .Field(0, 2)
                                    .Field(1, 2)
                                    .Field(dataOffset, 4)
                                    .Field(dataSize, 4);
    const TBoxWriter content = TBoxWriter()
                                   .FullBox(FourCc("hdlr"), 0, 0, handler)
                                   .FullBox(FourCc("pitm"), 0, 0, TBoxWriter().Field(kItemId, 2))
                                   .FullBox(FourCc("iinf"), 0, 0, itemInfo)
                                   .Box(FourCc("iprp"), properties)
                                   .FullBox(FourCc("iloc"), 0, 0, location);
    return TBoxWriter().FullBox(FourCc("meta"), 0, 0, content);
}

} // namespace

std::vector<uint8_t> SingleItemHeifFile(const THeifItem& item) {
    if (!item.DataFound) ThrowDamaged("the data of a tile lies outside the file");
    // The count is written in one byte, so 256 would come out as 0.
    if (item.Properties.size() > kMostAssociations) ThrowDamaged("a tile has too many properties");
    uint64_t dataSize = 0;
    for (const std::span<const uint8_t> extent : item.Data)
        dataSize += extent.size();
    constexpr uint64_t kBoxHeader = 8;
    // With 28 bytes of ftyp and, say, a meta box of 300, the data starts at 28 + 300 + 8 = 336,
    // the 8 being the mdat header.
    const TBoxWriter fileType = TBoxWriter().Box(FourCc("ftyp"), FileType(item.Type));
    // The meta box's size does not depend on the offset it holds.
    const uint64_t dataOffset = fileType.Size() + Meta(item, 0, 0).Size() + kBoxHeader;
    // One test covers three 4-byte fields: the data's offset, its size and the mdat box's size.
    // The last cannot exceed this sum, because the offset already counts the mdat header.
    if (dataOffset + dataSize > std::numeric_limits<uint32_t>::max())
        ThrowDamaged("a tile's data is larger than any tile's");

    TBoxWriter file = fileType;
    file.Bytes(Meta(item, dataOffset, dataSize).Take())
        .Field(dataSize + kBoxHeader, 4)
        .Field(FourCc("mdat"), 4);
    // The extents are joined in order, which lets iloc describe them as a single one.
    for (const std::span<const uint8_t> extent : item.Data)
        file.Bytes(extent);
    return file.Take();
}

} // namespace lumora
