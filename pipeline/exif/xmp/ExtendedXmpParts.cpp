/*
 * Translates between extended XMP descriptions and the JPEG segments that hold them in pieces.
 * Reading goes from segment to part to joined text; writing hashes the text for its GUID and cuts
 * it. Both directions rely on the same head layout of 75 bytes, so a change to the constants
 * affects both.
 */
#include "pipeline/exif/xmp/ExtendedXmpParts.h"

#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/xmp/XmpPacket.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cctype>

namespace lumora {

namespace {

using namespace std::string_view_literals;

// The string view literal keeps the closing zero byte in the size, which makes 35 bytes.
constexpr std::string_view kExtendedNamespace = "http://ns.adobe.com/xmp/extension/\0"sv;
constexpr size_t kGuidSize = 32;
constexpr size_t kPartHeadSize = kExtendedNamespace.size() + kGuidSize + 8;
// A segment's 16-bit length counts its own two bytes, so 65535 - 2 - 75 leaves 65458 bytes of
// description per part.
constexpr size_t kMaxPartData = 0xFFFF - 2 - kPartHeadSize;

uint32_t ReadBigEndian32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

} // namespace

// The part's Guid and Data are views into the segment, which has to outlive them unchanged.
std::optional<TExtendedXmpPart> ExtendedXmpPartOf(const std::vector<uint8_t>& segment) {
    const std::span<const uint8_t> payload = TExifSegments::Payload(segment);
    if (!IsExtendedXmpPayload(payload) || payload.size() < kPartHeadSize) return std::nullopt;
    const std::span<const uint8_t> head = payload.subspan(kExtendedNamespace.size());
    // A GUID is hex digits; anything else cannot be what a packet names.
    if (!std::all_of(head.begin(), head.begin() + kGuidSize, [](uint8_t c) { return std::isxdigit(c); }))
        return std::nullopt;
    return TExtendedXmpPart{{reinterpret_cast<const char*>(head.data()), kGuidSize},
                            ReadBigEndian32(head.subspan(kGuidSize)),
                            ReadBigEndian32(head.subspan(kGuidSize + 4)),
                            payload.subspan(kPartHeadSize)};
}

std::optional<std::string> AssembledExtendedXmp(std::vector<TExtendedXmpPart> parts) {
    if (parts.empty()) return std::nullopt;
    std::ranges::sort(parts, {}, &TExtendedXmpPart::Offset);
    std::string whole;
    for (const TExtendedXmpPart& part : parts) {
        // Once sorted, each part must begin where the text so far ends. Parts at 0 and 65458 join
        // when the first holds 65458 bytes; a repeated part with data fails because its offset is
        // already passed.
        if (part.Offset != whole.size() || part.FullLength != parts.front().FullLength) return std::nullopt;
        whole.append(part.Data.begin(), part.Data.end());
    }
    if (whole.size() != parts.front().FullLength) return std::nullopt;
    return whole;
}

std::string ExtendedXmpGuid(const std::string& description) {
    return QCryptographicHash::hash(QByteArrayView(description.data(), qsizetype(description.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

std::vector<std::vector<uint8_t>> ExtendedXmpSegments(const std::string& description,
                                                      const std::string& guid) {
    std::vector<std::vector<uint8_t>> segments;
    // A description of 70000 bytes gives 65458 bytes at offset 0 and 4542 at offset 65458; an
    // empty one gives no segment.
    for (size_t offset = 0; offset < description.size(); offset += kMaxPartData) {
        std::vector<uint8_t> head(kExtendedNamespace.begin(), kExtendedNamespace.end());
        head.insert(head.end(), guid.begin(), guid.end());
        for (const uint32_t number : {uint32_t(description.size()), uint32_t(offset)})
            for (const int shift : {24, 16, 8, 0})
                head.push_back(uint8_t(number >> shift));
        const size_t size = std::min(kMaxPartData, description.size() - offset);
        segments.push_back(StoredSegment(
            head, std::span(reinterpret_cast<const uint8_t*>(description.data()) + offset, size)));
    }
    return segments;
}

} // namespace lumora
