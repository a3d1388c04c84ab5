/*
 * Fits an XMP packet into JPEG segments, moving properties out when one segment cannot hold it.
 * XmpSegments first tries the packet whole, then hands it without padding to Split, which measures
 * properties in UTF-8, moves the largest and builds the extended text from them. The GUID depends
 * on that finished text, so the standard packet is spliced last, with room for the GUID reserved
 * beforehand.
 */
#include "pipeline/exif/xmp/ExtendedXmpSplit.h"

#include "pipeline/exif/xmp/ExtendedXmpParts.h"
#include "pipeline/exif/xmp/XmpPacket.h"
#include "pipeline/exif/xmp/XmpStructure.h"

#include <algorithm>
#include <optional>

namespace lumora {

namespace {

constexpr qsizetype kGuidSize = 32;

struct TSplitPacket {
    std::string Standard{};
    std::string Extended{};
    std::string Guid{};
};

// The value is written between double quotes, so a single quote can stay as it is, while a bare
// ampersand, less-than sign or double quote would break the markup.
QString EscapedAttributeValue(QStringView value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'"')
            escaped += QStringLiteral("&quot;");
        else
            escaped += c;
    }
    return escaped;
}

// Spans count UTF-16 units but the segment limit counts bytes: an é is one unit and two bytes.
qsizetype Utf8Size(const QString& text, TXmpSpan span) {
    return QStringView(text).sliced(span.Begin, span.Size()).toUtf8().size();
}

// Each prefix once, as it is bound where the description stands.
std::vector<std::pair<QString, QString>> Bindings(const TXmpDescription& description) {
    // Going backwards lets the last declaration of a prefix win: with p bound to A and then to B,
    // B is kept. Writing both on one element would repeat an attribute, which XML forbids.
    std::vector<std::pair<QString, QString>> bindings;
    for (auto declaration = description.Namespaces.rbegin(); declaration != description.Namespaces.rend();
         ++declaration)
        if (std::ranges::none_of(bindings,
                                 [&](const auto& kept) { return kept.first == declaration->first; }))
            bindings.push_back(*declaration);
    return bindings;
}

// The attribute naming the GUID on the first description, with a declaration of its prefix unless one is
// bound to the note namespace there already. The GUID is left for the caller to append with the closing
// quote.
QString GuidAttributeStart(const TXmpDescription& description) {
    const std::vector<std::pair<QString, QString>> bindings = Bindings(description);
    // An empty prefix does not count, because an unprefixed attribute is in no namespace even
    // where a default one is declared.
    const auto bound = std::ranges::find_if(bindings, [](const auto& binding) {
        return !binding.first.isEmpty() && binding.second == kXmpNoteNamespace;
    });
    if (bound != bindings.end()) return QStringLiteral(" %1:HasExtendedXMP=\"").arg(bound->first);
    QString prefix = QStringLiteral("xmpNote");
    // If xmpNote is bound to another namespace, xmpNote2 is tried, then xmpNote3, so that no
    // prefix in use is redefined.
    for (int n = 2;
         std::ranges::any_of(bindings, [&](const auto& binding) { return binding.first == prefix; }); ++n)
        prefix = QStringLiteral("xmpNote%1").arg(n);
    return QStringLiteral(" xmlns:%1=\"%2\" %1:HasExtendedXMP=\"").arg(prefix, kXmpNoteNamespace);
}

// The moved properties of one description as a description of the extended packet: the same element name
// and rdf:about, every namespace in scope declared on it, so the properties read as they did.
QString ExtendedDescription(const TXmpStructure& structure, const TXmpDescription& description,
                            const std::vector<const TXmpProperty*>& moved) {
    const auto written = [&](TXmpSpan span) {
        return QStringView(structure.Text).sliced(span.Begin, span.Size());
    };
    QString out = QStringLiteral("<") + description.Name;
    for (const TXmpSpan attribute : description.OtherAttributes) {
        out += u' ';
        out += written(attribute);
    }
    for (const auto& [prefix, uri] : Bindings(description)) {
        out += prefix.isEmpty() ? QStringLiteral(" xmlns") : QStringLiteral(" xmlns:") + prefix;
        out += QStringLiteral("=\"") + EscapedAttributeValue(uri) + QStringLiteral("\"");
    }
    // Elements are gathered apart because the attributes must be written before the start tag
    // closes, whatever order the properties come in.
    QString elements;
    for (const TXmpProperty* property : moved) {
        if (property->IsAttribute) {
            out += u' ';
            out += written(property->Whole);
        } else {
            elements += written({property->Lead, property->Whole.End});
        }
    }
    if (elements.isEmpty()) return out + QStringLiteral("/>");
    return out + QStringLiteral(">") + elements + QStringLiteral("\n</") + description.Name +
           QStringLiteral(">");
}

std::optional<TSplitPacket> Split(const std::string& packet) {
    const std::optional<TXmpStructure> structure = ReadXmpStructure(packet);
    if (!structure || structure->Descriptions.empty()) return std::nullopt;
    const QString& text = structure->Text;
    const std::vector<TXmpProperty>& properties = structure->Properties;

    // A GUID the packet named already belongs to parts that are not written with it.
    std::vector<TXmpReplacement> edits;
    std::vector<size_t> candidates;
    qsizetype standardSize = qsizetype(packet.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        const TXmpProperty& property = properties[i];
        // A negative index means the property belongs to no listed description; it stays in the
        // standard packet and keeps counting towards its size.
        if (property.Description < 0) continue;
        if (property.Namespace == kXmpNoteNamespace && property.Name == u"HasExtendedXMP") {
            edits.push_back({{property.Lead, property.Whole.End}, {}});
            standardSize -= Utf8Size(text, {property.Lead, property.Whole.End});
        } else {
            candidates.push_back(i);
        }
    }
    std::vector<qsizetype> sizes(properties.size());
    for (const size_t i : candidates)
        sizes[i] = Utf8Size(text, {properties[i].Lead, properties[i].Whole.End});
    // The stable sort keeps equal sizes in document order, so the same packet is split the same
    // way each time.
    std::ranges::stable_sort(candidates, std::greater{}, [&](size_t i) { return sizes[i]; });

    const TXmpDescription& first = structure->Descriptions.front();
    const QString guidAttribute = GuidAttributeStart(first);
    // The 32 digits and the closing quote are 33 bytes more, counted before choosing so that the
    // attribute still fits in the end.
    standardSize += guidAttribute.toUtf8().size() + kGuidSize + 1;
    std::vector<bool> moved(properties.size());
    // With 70000 bytes to place and sizes 4000, 3000 and 2000, the first two go: 66000 is still
    // above 65504, 63000 is not, and the third stays.
    for (const size_t i : candidates) {
        if (standardSize <= qsizetype(kMaxStandardXmpPacket)) break;
        moved[i] = true;
        standardSize -= sizes[i];
    }
    if (standardSize > qsizetype(kMaxStandardXmpPacket)) return std::nullopt;

    QString extended = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"") +
                       QLatin1StringView(kRdfNamespace) + QStringLiteral("\">");
    for (size_t d = 0; d < structure->Descriptions.size(); ++d) {
        std::vector<const TXmpProperty*> ofDescription;
        for (size_t i = 0; i < properties.size(); ++i)
            if (moved[i] && properties[i].Description == int(d)) ofDescription.push_back(&properties[i]);
        if (!ofDescription.empty())
            extended += ExtendedDescription(*structure, structure->Descriptions[d], ofDescription);
    }
    extended += QStringLiteral("</rdf:RDF></x:xmpmeta>");

    TSplitPacket split{.Extended = extended.toStdString()};
    // The hash covers the exact UTF-8 bytes that ExtendedXmpSegments will cut, so the text must
    // not change after this.
    split.Guid = ExtendedXmpGuid(split.Extended);
    for (size_t i = 0; i < properties.size(); ++i)
        if (moved[i]) edits.push_back({{properties[i].Lead, properties[i].Whole.End}, {}});
    // Before the end of the first description's start tag: its "/>" or ">".
    const qsizetype at = first.StartTag.End - (first.Empty ? 2 : 1);
    // An empty span inserts without replacing. With a start tag that ends at 120, exclusive, the
    // text goes in at 118 if the element is empty and at 119 otherwise.
    edits.push_back({{at, at}, guidAttribute + QString::fromStdString(split.Guid) + QStringLiteral("\"")});
    split.Standard = Spliced(text, std::move(edits)).toStdString();
    return split;
}

} // namespace

std::vector<std::vector<uint8_t>> XmpSegments(std::string packet) {
    if (std::vector<uint8_t> whole = XmpSegment(packet); !whole.empty()) return {std::move(whole)};
    // Padding goes before the split, or properties would be moved out to make room for white
    // space.
    const std::optional<TSplitPacket> split = Split(XmpWithoutPadding(std::move(packet)));
    if (!split) return {};
    std::vector<uint8_t> standard = XmpSegment(split->Standard);
    if (standard.empty()) return {};
    std::vector<std::vector<uint8_t>> segments{std::move(standard)};
    for (std::vector<uint8_t>& part : ExtendedXmpSegments(split->Extended, split->Guid))
        segments.push_back(std::move(part));
    return segments;
}

} // namespace lumora
