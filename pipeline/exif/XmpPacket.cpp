#include "pipeline/exif/XmpPacket.h"

#include "pipeline/exif/ExifSegments.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lumora {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kStandardNamespace = "http://ns.adobe.com/xap/1.0/\0"sv;
constexpr std::string_view kExtendedNamespace = "http://ns.adobe.com/xmp/extension/\0"sv;
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExifNamespace = "http://ns.adobe.com/exif/1.0/";
constexpr size_t kMaxPayload = 0xFFFF - 2;

bool StartsWith(std::span<const uint8_t> payload, std::string_view text) {
    return payload.size() >= text.size() && std::equal(text.begin(), text.end(), payload.begin());
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t SkipSpaces(const std::string& text, size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// The quoted value that starts at `at` (after "=" and any spaces): where its text begins and ends.
struct TQuoted {
    size_t Begin = std::string::npos;
    size_t End = std::string::npos;
};

TQuoted QuotedValueAt(const std::string& text, size_t at) {
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return {};
    const size_t end = text.find(text[at], at + 1);
    if (end == std::string::npos) return {};
    return {at + 1, end};
}

// The value of `name="..."` when `name` starts at `at` and is a whole attribute name.
TQuoted AttributeValueAt(const std::string& text, size_t at, size_t nameSize) {
    if (at == 0 || !IsSpace(text[at - 1])) return {};
    const size_t equals = SkipSpaces(text, at + nameSize);
    if (equals >= text.size() || text[equals] != '=') return {};
    return QuotedValueAt(text, SkipSpaces(text, equals + 1));
}

// Every prefix the packet binds to the namespace with xmlns:prefix="namespace".
std::vector<std::string> PrefixesOf(const std::string& packet, std::string_view ns) {
    constexpr std::string_view declaration = "xmlns:";
    std::vector<std::string> prefixes;
    for (size_t at = packet.find(declaration); at != std::string::npos;
         at = packet.find(declaration, at + 1)) {
        const size_t nameBegin = at + declaration.size();
        size_t nameEnd = nameBegin;
        while (nameEnd < packet.size() && !IsSpace(packet[nameEnd]) && packet[nameEnd] != '=')
            ++nameEnd;
        const TQuoted value = AttributeValueAt(packet, at, nameEnd - at);
        if (value.Begin != std::string::npos &&
            std::string_view(packet).substr(value.Begin, value.End - value.Begin) == ns)
            prefixes.push_back(packet.substr(nameBegin, nameEnd - nameBegin));
    }
    return prefixes;
}

// Replaces every value of the property, written as name="value" or <name>value</name>.
void SetProperty(std::string& packet, const std::string& name, const std::string& value) {
    for (size_t at = packet.find(name); at != std::string::npos; at = packet.find(name, at + 1)) {
        TQuoted place = AttributeValueAt(packet, at, name.size());
        if (place.Begin == std::string::npos && at > 0 && packet[at - 1] == '<' &&
            at + name.size() < packet.size() && packet[at + name.size()] == '>') {
            const size_t textBegin = at + name.size() + 1;
            const size_t textEnd = packet.find('<', textBegin);
            if (textEnd != std::string::npos &&
                packet.compare(textEnd, name.size() + 3, "</" + name + ">") == 0)
                place = {textBegin, textEnd};
        }
        if (place.Begin == std::string::npos) continue;
        packet.replace(place.Begin, place.End - place.Begin, value);
        at = place.Begin + value.size();
    }
}

// A property the packet tells where the picture was taken: its namespace and whether a name in it is one.
struct TLocationProperties {
    std::string_view Namespace;
    bool (*Names)(std::string_view name);
};

bool IsGpsName(std::string_view name) {
    return name.starts_with("GPS");
}

bool IsPlaceName(std::string_view name) {
    return name == "City" || name == "State" || name == "Country";
}

bool IsIptcCoreLocationName(std::string_view name) {
    return name == "Location" || name == "CountryCode";
}

bool IsIptcExtensionLocationName(std::string_view name) {
    return name == "LocationCreated" || name == "LocationShown";
}

// DJI drones record their position in their own namespace, under names that changed between firmwares
// (GpsLatitude, GpsLongitude and the misspelt GpsLongtitude, GpsStatus, AbsoluteAltitude, RelativeAltitude,
// AltitudeType), with the RTK fix's precision (RtkFlag, RtkStdLat, RtkStdLon, RtkStdHgt, RtkDiffAge) and,
// from a laser rangefinder, the position of what was aimed at (LRFTargetLat, LRFTargetLon, LRFTargetAlt,
// LRFTargetAbsAlt, LRFTargetDistance). Any name about GPS, latitude, longitude or altitude goes, and the
// Rtk and LRFTarget families whole.
bool IsDronePositionName(std::string_view name) {
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(),
                           [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    for (const std::string_view part : {"gps"sv, "latitude"sv, "longitude"sv, "longtitude"sv, "altitude"sv})
        if (lower.find(part) != std::string::npos) return true;
    return lower.starts_with("rtk") || lower.starts_with("lrftarget");
}

constexpr TLocationProperties kLocationProperties[] = {
    {kExifNamespace, IsGpsName},
    {"http://cipa.jp/exif/1.0/", IsGpsName},
    {"http://ns.adobe.com/photoshop/1.0/", IsPlaceName},
    {"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", IsIptcCoreLocationName},
    {"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", IsIptcExtensionLocationName},
    {"http://www.dji.com/drone-dji/1.0/", IsDronePositionName},
};

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Where the first end tag of the element (</name>, a blank allowed before ">") from `from` on ends; npos
// when there is none.
size_t ClosingTagEnd(const std::string& packet, const std::string& name, size_t from) {
    const std::string opening = "</" + name;
    for (size_t close = packet.find(opening, from); close != std::string::npos;
         close = packet.find(opening, close + 1)) {
        const size_t end = SkipSpaces(packet, close + opening.size());
        if (end < packet.size() && packet[end] == '>') return end + 1;
    }
    return std::string::npos;
}

// Where the property that starts at `at` (its qualified name, nameSize bytes) ends: after the closing quote
// of name="value", or after the element <name ...>...</name> or <name .../>. npos when it is neither.
size_t PropertyEnd(const std::string& packet, size_t at, size_t nameSize) {
    if (const TQuoted value = AttributeValueAt(packet, at, nameSize); value.Begin != std::string::npos)
        return value.End + 1;
    const size_t after = at + nameSize;
    if (at == 0 || packet[at - 1] != '<' || after >= packet.size() ||
        !(packet[after] == '>' || packet[after] == '/' || IsSpace(packet[after])))
        return std::string::npos;
    const size_t tagEnd = packet.find('>', after);
    if (tagEnd == std::string::npos) return std::string::npos;
    if (packet[tagEnd - 1] == '/') return tagEnd + 1;
    return ClosingTagEnd(packet, packet.substr(at, nameSize), tagEnd);
}

// Removes every property under the prefix whose name the test accepts, with the white space before it.
void RemoveProperties(std::string& packet, const std::string& prefix, bool (*names)(std::string_view)) {
    const std::string qualifier = prefix + ":";
    for (size_t at = packet.find(qualifier); at != std::string::npos; at = packet.find(qualifier, at + 1)) {
        size_t nameEnd = at + qualifier.size();
        while (nameEnd < packet.size() && IsNameCharacter(packet[nameEnd]))
            ++nameEnd;
        if (at > 0 && IsNameCharacter(packet[at - 1])) continue; // the end of another prefix
        if (!names(std::string_view(packet).substr(at + qualifier.size(), nameEnd - at - qualifier.size())))
            continue;
        const size_t end = PropertyEnd(packet, at, nameEnd - at);
        if (end == std::string::npos) continue;
        size_t begin = packet[at - 1] == '<' ? at - 1 : at;
        while (begin > 0 && IsSpace(packet[begin - 1]))
            --begin;
        packet.erase(begin, end - begin);
        at = begin;
    }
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
    for (const std::string& tiff : PrefixesOf(packet, kTiffNamespace)) {
        SetProperty(packet, tiff + ":ImageWidth", std::to_string(width));
        SetProperty(packet, tiff + ":ImageLength", std::to_string(height));
        SetProperty(packet, tiff + ":Orientation", "1");
    }
    for (const std::string& exif : PrefixesOf(packet, kExifNamespace)) {
        SetProperty(packet, exif + ":PixelXDimension", std::to_string(width));
        SetProperty(packet, exif + ":PixelYDimension", std::to_string(height));
    }
    return packet;
}

std::string RemoveXmpLocation(std::string packet) {
    for (const TLocationProperties& properties : kLocationProperties)
        for (const std::string& prefix : PrefixesOf(packet, properties.Namespace))
            RemoveProperties(packet, prefix, properties.Names);
    return packet;
}

std::vector<uint8_t> XmpSegment(std::string packet) {
    if (kStandardNamespace.size() + packet.size() > kMaxPayload) {
        // Writers leave room for edits as white space before the closing processing instruction.
        const size_t trailer = packet.rfind("<?xpacket");
        const size_t padding = trailer == std::string::npos ? packet.size() : trailer;
        size_t paddingBegin = padding;
        while (paddingBegin > 0 && IsSpace(packet[paddingBegin - 1]))
            --paddingBegin;
        packet.erase(paddingBegin, padding - paddingBegin);
    }
    if (kStandardNamespace.size() + packet.size() > kMaxPayload) return {};
    return StoredSegment(
        std::span(reinterpret_cast<const uint8_t*>(kStandardNamespace.data()), kStandardNamespace.size()),
        std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size()));
}

} // namespace lumora
