/*
 * Strips the location from extended XMP by joining the parts of one description, cleaning it and
 * splitting it again. The first part whose GUID occurs in the packet selects the set to join. If
 * no part is named, or the set does not join up, all segments are cleared. When something was
 * removed, the segments and the GUID in the packet change together, since the packet finds its
 * parts by that GUID.
 */
#include "pipeline/exif/ExtendedXmpLocation.h"

#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/XmpPacket.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

// The sv literal keeps the written NUL, so this view has 35 bytes and a part's head 35 + 32 + 8 =
// 75.
constexpr std::string_view kExtendedNamespace = "http://ns.adobe.com/xmp/extension/\0"sv;
constexpr size_t kGuidSize = 32;
// The GUID, then the whole description's length and this part's offset in it, each 4 bytes big-endian.
constexpr size_t kPartHeadSize = kExtendedNamespace.size() + kGuidSize + 8;
// 65535 - 2 length bytes - 75 head bytes leaves 65458 bytes of data.
constexpr size_t kMaxPartData = 0xFFFF - 2 - kPartHeadSize;

// Guid and Data are views into the segment the part was read from, so a part must not be used once
// that segment is changed or gone.
struct TExtendedPart {
    std::string_view Guid;
    uint32_t FullLength = 0;
    uint32_t Offset = 0;
    std::span<const uint8_t> Data;
};

uint32_t ReadBigEndian32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

std::optional<TExtendedPart> PartOf(const std::vector<uint8_t>& segment) {
    const std::span<const uint8_t> payload = TExifSegments::Payload(segment);
    if (!IsExtendedXmpPayload(payload) || payload.size() < kPartHeadSize) return std::nullopt;
    const std::span<const uint8_t> head = payload.subspan(kExtendedNamespace.size());
    // Only hex digits can be looked for in the packet without matching its padding or markup.
    if (!std::all_of(head.begin(), head.begin() + kGuidSize, [](uint8_t c) { return std::isxdigit(c); }))
        return std::nullopt;
    return TExtendedPart{{reinterpret_cast<const char*>(head.data()), kGuidSize},
                         ReadBigEndian32(head.subspan(kGuidSize)),
                         ReadBigEndian32(head.subspan(kGuidSize + 4)),
                         payload.subspan(kPartHeadSize)};
}

// The description the parts make, when they cover it from its start to its declared length without gaps
// or overlaps.
std::optional<std::string> Assembled(std::vector<TExtendedPart> parts) {
    // In offset order each part must begin where the text so far ends: after 65458 bytes from
    // offset 0 the next offset has to be 65458, so a gap or overlap fails. The list must not be
    // empty, as front() is read.
    std::ranges::sort(parts, {}, &TExtendedPart::Offset);
    std::string whole;
    for (const TExtendedPart& part : parts) {
        if (part.Offset != whole.size() || part.FullLength != parts.front().FullLength) return std::nullopt;
        whole.append(part.Data.begin(), part.Data.end());
    }
    if (whole.size() != parts.front().FullLength) return std::nullopt;
    return whole;
}

std::vector<std::vector<uint8_t>> SplitIntoParts(const std::string& whole, const std::string& guid) {
    std::vector<std::vector<uint8_t>> segments;
    // 100000 bytes give parts of 65458 and 34542 bytes at offsets 0 and 65458; an empty
    // description gives none.
    for (size_t offset = 0; offset < whole.size(); offset += kMaxPartData) {
        std::vector<uint8_t> head(kExtendedNamespace.begin(), kExtendedNamespace.end());
        head.insert(head.end(), guid.begin(), guid.end());
        for (const uint32_t number : {uint32_t(whole.size()), uint32_t(offset)})
            for (const int shift : {24, 16, 8, 0})
                head.push_back(uint8_t(number >> shift));
        const size_t size = std::min(kMaxPartData, whole.size() - offset);
        segments.push_back(
            StoredSegment(head, std::span(reinterpret_cast<const uint8_t*>(whole.data()) + offset, size)));
    }
    return segments;
}

} // namespace

void RemoveExtendedXmpLocation(std::string& packet, std::vector<std::vector<uint8_t>>& segments) {
    std::vector<TExtendedPart> parts;
    for (const std::vector<uint8_t>& segment : segments)
        if (const std::optional<TExtendedPart> part = PartOf(segment)) parts.push_back(*part);
    const auto named = std::ranges::find_if(
        parts, [&](const TExtendedPart& part) { return packet.find(part.Guid) != std::string::npos; });
    if (named == parts.end()) {
        segments.clear();
        return;
    }
    // A copy of its own, since the erase below shifts the parts that named points into, and the
    // segments behind the view may be replaced later.
    const std::string guid(named->Guid);
    std::erase_if(parts, [&](const TExtendedPart& part) { return part.Guid != guid; });
    const std::optional<std::string> whole = Assembled(parts);
    if (!whole) {
        segments.clear();
        return;
    }
    const std::string stripped = RemoveXmpLocation(*whole);
    if (stripped == *whole) {
        // Nothing was removed, so the matching segments stay byte for byte and the packet's GUID
        // still names them.
        std::erase_if(segments, [&](const std::vector<uint8_t>& segment) {
            const std::optional<TExtendedPart> part = PartOf(segment);
            return !part || part->Guid != guid;
        });
        return;
    }
    const std::string newGuid =
        QCryptographicHash::hash(QByteArrayView(stripped.data(), qsizetype(stripped.size())),
                                 QCryptographicHash::Md5)
            .toHex()
            .toUpper()
            .toStdString();
    // An MD5 in hex has 32 digits, like the GUID it replaces, so the packet keeps its length and
    // the search goes on right behind.
    for (size_t at = packet.find(guid); at != std::string::npos; at = packet.find(guid, at + kGuidSize))
        packet.replace(at, kGuidSize, newGuid);
    segments = SplitIntoParts(stripped, newGuid);
}

} // namespace lumora
