/*
 * Recognises, edits and wraps standard XMP packets. Property edits run through EditProperties:
 * ReadXmpStructure finds the properties, an editor callback judges them, and Spliced rewrites the
 * affected spans, so callers supply just a rule. Namespaces decide what a property is, not
 * prefixes. XML that cannot be read is left alone, but callers see this differently:
 * RemoveXmpLocation returns nothing, while the setters return their input.
 */
#include "pipeline/exif/xmp/XmpPacket.h"

#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/xmp/XmpStructure.h"

#include <algorithm>
#include <functional>

namespace lumora {

namespace {

using namespace std::string_view_literals;

// The zero byte at the end belongs to the signature, and the literal suffix keeps it, for 29 bytes
// in all.
constexpr std::string_view kStandardNamespace = "http://ns.adobe.com/xap/1.0/\0"sv;
constexpr std::string_view kExtendedNamespace = "http://ns.adobe.com/xmp/extension/\0"sv;
constexpr QStringView kTiffNamespace = u"http://ns.adobe.com/tiff/1.0/";
constexpr QStringView kExifNamespace = u"http://ns.adobe.com/exif/1.0/";
// The header writes the namespace size as the number 29; this stops the build if the two drift
// apart. The limit comes to 65535 - 2 - 29 = 65504.
static_assert(kMaxStandardXmpPacket == 0xFFFF - 2 - kStandardNamespace.size());

bool StartsWith(std::span<const uint8_t> payload, std::string_view text) {
    return payload.size() >= text.size() && std::equal(text.begin(), text.end(), payload.begin());
}

// These four are the white space of XML; std::isspace would add others and depend on the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A location property's namespace and whether a name in it is one.
struct TLocationProperties {
    QStringView Namespace;
    bool (*Names)(QStringView name);
};

// Case matters here, unlike in IsDronePositionName: GPSLatitude matches, GpsLatitude does not.
bool IsGpsName(QStringView name) {
    return name.startsWith(u"GPS");
}

bool IsPlaceName(QStringView name) {
    return name == u"City" || name == u"State" || name == u"Country";
}

bool IsIptcCoreLocationName(QStringView name) {
    return name == u"Location" || name == u"CountryCode";
}

bool IsIptcExtensionLocationName(QStringView name) {
    return name == u"LocationCreated" || name == u"LocationShown";
}

// DJI drones record their position in their own namespace, under names that changed between firmwares
// (GpsLatitude, GpsLongitude and the misspelt GpsLongtitude, GpsStatus, AbsoluteAltitude, RelativeAltitude,
// AltitudeType), with the RTK fix's precision (RtkFlag, RtkStdLat, RtkStdLon, RtkStdHgt, RtkDiffAge) and,
// from a laser rangefinder, the position of what was aimed at (LRFTargetLat, LRFTargetLon, LRFTargetAlt,
// LRFTargetAbsAlt, LRFTargetDistance). Any name about GPS, latitude, longitude or altitude goes, and the
// Rtk and LRFTarget families whole.
bool IsDronePositionName(QStringView name) {
    // The misspelt form needs its own entry since it does not contain longitude. AbsoluteAltitude
    // matches through altitude, while RtkFlag matches none of these and is caught by its prefix
    // below.
    for (const QStringView part : {u"gps", u"latitude", u"longitude", u"longtitude", u"altitude"})
        if (name.contains(part, Qt::CaseInsensitive)) return true;
    return name.startsWith(u"rtk", Qt::CaseInsensitive) || name.startsWith(u"lrftarget", Qt::CaseInsensitive);
}

constexpr TLocationProperties kLocationProperties[] = {
    {kExifNamespace, IsGpsName},
    {u"http://cipa.jp/exif/1.0/", IsGpsName},
    {u"http://ns.adobe.com/photoshop/1.0/", IsPlaceName},
    {u"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", IsIptcCoreLocationName},
    {u"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", IsIptcExtensionLocationName},
    {u"http://www.dji.com/drone-dji/1.0/", IsDronePositionName},
};

// What becomes of one property: kept (nothing), removed (Remove), or given a new plain value.
struct TPropertyEdit {
    // Remove wins when both fields are set.
    bool Remove = false;
    std::optional<QString> Value{};
};

using TPropertyEditor = std::function<TPropertyEdit(const TXmpProperty&)>;

// The packet with each property edited as the editor says; nothing when it is not well-formed. What is
// inside a removed property is not looked at, and a value is set only where the property holds plain text.
std::optional<std::string> EditProperties(const std::string& packet, const TPropertyEditor& editor) {
    const std::optional<TXmpStructure> structure = ReadXmpStructure(packet);
    if (!structure) return std::nullopt;
    std::vector<TXmpReplacement> replacements;
    qsizetype removedUntil = 0;
    for (const TXmpProperty& property : structure->Properties) {
        // A property nested in a removed one is skipped, as its edit would overlap the removal. If
        // 100 to 300 is removed, one starting at 150 is passed over and one at 300 is judged. This
        // relies on properties coming in document order.
        if (property.Whole.Begin < removedUntil) continue;
        const TPropertyEdit edit = editor(property);
        if (edit.Remove) {
            replacements.push_back({{property.Lead, property.Whole.End}, {}});
            removedUntil = property.Whole.End;
        } else if (edit.Value && property.Value &&
                   QStringView(structure->Text).sliced(property.Value->Begin, property.Value->Size()) !=
                       *edit.Value) {
            // Spliced writes the value as it is, without escaping, so an editor must give text
            // free of markup characters; here these are numbers and hex digits.
            replacements.push_back({*property.Value, *edit.Value});
        }
    }
    // Returning the input itself avoids a trip through QString. RemoveExtendedXmpLocation compares
    // the result with its input to see whether anything changed.
    if (replacements.empty()) return packet;
    return Spliced(structure->Text, std::move(replacements)).toStdString();
}

} // namespace

bool IsStandardXmpPayload(std::span<const uint8_t> payload) {
    return StartsWith(payload, kStandardNamespace);
}

bool IsExtendedXmpPayload(std::span<const uint8_t> payload) {
    return StartsWith(payload, kExtendedNamespace);
}

std::string XmpPacketOfPayload(std::span<const uint8_t> payload) {
    if (!IsStandardXmpPayload(payload)) return {};
    return {payload.begin() + kStandardNamespace.size(), payload.end()};
}

std::string SetXmpPixelProperties(std::string packet, int width, int height) {
    const QString columns = QString::number(width), rows = QString::number(height);
    std::optional<std::string> edited = EditProperties(packet, [&](const TXmpProperty& property) {
        TPropertyEdit edit;
        if (property.Namespace == kTiffNamespace) {
            if (property.Name == u"ImageWidth") edit.Value = columns;
            if (property.Name == u"ImageLength") edit.Value = rows;
            if (property.Name == u"Orientation") edit.Value = QStringLiteral("1");
        } else if (property.Namespace == kExifNamespace) {
            if (property.Name == u"PixelXDimension") edit.Value = columns;
            if (property.Name == u"PixelYDimension") edit.Value = rows;
        }
        return edit;
    });
    return edited ? std::move(*edited) : std::move(packet);
}

bool IsXmpLocationProperty(QStringView ns, QStringView name) {
    return std::ranges::any_of(kLocationProperties, [&](const TLocationProperties& properties) {
        return ns == properties.Namespace && properties.Names(name);
    });
}

std::optional<std::string> RemoveXmpLocation(const std::string& packet) {
    return EditProperties(packet, [](const TXmpProperty& property) {
        return TPropertyEdit{.Remove = IsXmpLocationProperty(property.Namespace, property.Name)};
    });
}

std::string ExtendedXmpGuidNamed(const std::string& packet) {
    const std::optional<TXmpStructure> structure = ReadXmpStructure(packet);
    if (!structure) return {};
    // The first property with a plain value counts. Unreadable XML gives an empty string as well,
    // so a caller cannot tell it from a packet that names none.
    for (const TXmpProperty& property : structure->Properties)
        if (property.Namespace == kXmpNoteNamespace && property.Name == u"HasExtendedXMP" && property.Value)
            return QStringView(structure->Text)
                .sliced(property.Value->Begin, property.Value->Size())
                .toString()
                .toStdString();
    return {};
}

std::string NameExtendedXmpGuid(const std::string& packet, const std::string& guid) {
    const QString value = QString::fromStdString(guid);
    // Changes an existing property and adds none: a packet without HasExtendedXMP comes back as it
    // was, even with a GUID given.
    return EditProperties(
               packet,
               [&](const TXmpProperty& property) {
                   if (property.Namespace != kXmpNoteNamespace || property.Name != u"HasExtendedXMP")
                       return TPropertyEdit{};
                   return guid.empty() ? TPropertyEdit{.Remove = true} : TPropertyEdit{.Value = value};
               })
        .value_or(packet);
}

std::string XmpWithoutPadding(std::string packet) {
    // The search runs from the end because the opening instruction starts with the same text. If
    // the body ends at 60000 and the trailer starts at 62048, 2048 bytes go; without any
    // instruction, white space at the very end goes.
    const size_t trailer = packet.rfind("<?xpacket");
    const size_t padding = trailer == std::string::npos ? packet.size() : trailer;
    size_t paddingBegin = padding;
    while (paddingBegin > 0 && IsSpace(packet[paddingBegin - 1]))
        --paddingBegin;
    packet.erase(paddingBegin, padding - paddingBegin);
    return packet;
}

std::vector<uint8_t> XmpSegment(std::string packet) {
    // Padding is kept when the packet fits with it. 70000 bytes with 5000 of padding become 65000
    // and fit; 66000 without padding give an empty result.
    if (packet.size() > kMaxStandardXmpPacket) packet = XmpWithoutPadding(std::move(packet));
    if (packet.size() > kMaxStandardXmpPacket) return {};
    return StoredSegment(
        std::span(reinterpret_cast<const uint8_t*>(kStandardNamespace.data()), kStandardNamespace.size()),
        std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size()));
}

} // namespace lumora
