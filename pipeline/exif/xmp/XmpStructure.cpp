/*
 * Maps an XMP packet to the places in its text where properties and descriptions stand, so that
 * they can be edited there while the rest stays as written. ReadXmpStructure decodes the bytes and
 * hands the text to a walk, which drives an XML reader over it. The reader supplies names and
 * namespaces, and its offset after each tag leads back to the written characters, where the
 * attributes are scanned again for their spans. Spliced puts new text into such spans. Spans hold
 * only for the exact text they were read from.
 */
#include "pipeline/exif/xmp/XmpStructure.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>

namespace lumora {

namespace {

constexpr QStringView kMetaNamespace = u"adobe:ns:meta/";
constexpr char16_t kByteOrderMark = 0xFEFF;

// The four white space characters of XML. QChar::isSpace would also take others, such as the
// no-break space, which cannot separate attributes.
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// One attribute of a start tag as written: its qualified name, the whole name="value" and the value.
struct TWrittenAttribute {
    QStringView Name;
    TXmpSpan Whole;
    TXmpSpan Value;
};

// The attributes of the start tag at `tag`, which the reader has found well-formed, so every value is
// quoted and holds no "<". Nothing when the text is not shaped so after all.
std::optional<std::vector<TWrittenAttribute>> WrittenAttributes(const QString& text, TXmpSpan tag,
                                                                qsizetype nameSize) {
    std::vector<TWrittenAttribute> attributes;
    // With "<" at 0, the tag a b="1" is scanned from 2, just after its name. The attribute's name
    // is then [3, 4), Whole is [3, 8) and Value, without the quotes, is [6, 7).
    qsizetype at = tag.Begin + 1 + nameSize;
    const auto skipSpaces = [&] {
        while (at < tag.End && IsSpace(text[at]))
            ++at;
    };
    for (;;) {
        skipSpaces();
        if (at >= tag.End) return std::nullopt;
        // A slash inside a value never gets here, because each value is jumped over whole, so one
        // found where a name could start belongs to the end of the tag.
        if (text[at] == u'/' || text[at] == u'>') return attributes;
        const qsizetype nameBegin = at;
        while (at < tag.End && !IsSpace(text[at]) && text[at] != u'=')
            ++at;
        const qsizetype nameEnd = at;
        skipSpaces();
        if (at >= tag.End || text[at] != u'=') return std::nullopt;
        ++at;
        skipSpaces();
        if (at >= tag.End || (text[at] != u'"' && text[at] != u'\'')) return std::nullopt;
        // The search is for the same quote that opened the value, since the other kind may stand
        // inside it.
        const qsizetype close = text.indexOf(text[at], at + 1);
        if (close < 0 || close >= tag.End) return std::nullopt;
        attributes.push_back({QStringView(text).sliced(nameBegin, nameEnd - nameBegin),
                              {nameBegin, close + 1},
                              {at + 1, close}});
        at = close + 1;
    }
}

// Steps back over white space and stops at the start of the text. In a="1"  b="2", with two spaces
// between, the second attribute begins at 7 and its lead at 5.
qsizetype LeadOf(const QString& text, qsizetype at) {
    while (at > 0 && IsSpace(text[at - 1]))
        --at;
    return at;
}

// The colon is part of the prefix test, so a name that merely begins with the letters xmlns is not
// taken for a declaration.
bool IsDeclaration(QStringView name) {
    return name == u"xmlns" || name.startsWith(u"xmlns:");
}

// What an open element is to the walk.
enum class TRole { Other, RdfRoot, Description, Property };

struct TOpenElement {
    TRole Role = TRole::Other;
    size_t Property = 0;        // with TRole::Property: its index in TXmpStructure::Properties
    int Description = -1;       // with TRole::Description: its index in TXmpStructure::Descriptions
    qsizetype ContentBegin = 0; // just after its start tag
    size_t Declarations = 0;    // how many namespace declarations were in scope before it
};

// Open pushes an entry for each start tag and Close pops it at the matching end tag, so the back
// of FOpen is the parent of whatever comes next. A false from either gives up the whole packet
// rather than returning part of it. Run moves the result out, so a walk serves once.
class TStructureWalk {
  public:
    TStructureWalk(QString text, qsizetype base) : FBase(base) { FResult.Text = std::move(text); }

    std::optional<TXmpStructure> Run() {
        // The reader gets the text without its byte-order mark, so its offsets are FBase short of
        // those in FResult.Text; TagEnd adds that back.
        QXmlStreamReader reader(QStringView(FResult.Text).sliced(FBase).toString());
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                return std::nullopt;
            case QXmlStreamReader::StartElement:
                if (!Open(reader)) return std::nullopt;
                break;
            case QXmlStreamReader::EndElement:
                if (!Close(reader)) return std::nullopt;
                break;
            default:
                break;
            }
        }
        if (reader.hasError()) return std::nullopt;
        return std::move(FResult);
    }

  private:
    // Where the token just read ends in the text, checked to end a tag.
    std::optional<qsizetype> TagEnd(const QXmlStreamReader& reader) const {
        const qsizetype end = FBase + qsizetype(reader.characterOffset());
        if (end <= FBase || end > FResult.Text.size() || FResult.Text[end - 1] != u'>') return std::nullopt;
        return end;
    }

    bool Open(const QXmlStreamReader& reader) {
        const std::optional<qsizetype> end = TagEnd(reader);
        if (!end) return false;
        const QString& text = FResult.Text;
        // A value holds no "<", so the tag begins at the last one before its end.
        const TXmpSpan tag{text.lastIndexOf(u'<', *end - 1), *end};
        const QStringView qualifiedName = reader.qualifiedName();
        if (tag.Begin < 0 ||
            QStringView(text).sliced(tag.Begin + 1).left(qualifiedName.size()) != qualifiedName)
            return false;
        const auto attributes = WrittenAttributes(text, tag, qualifiedName.size());
        if (!attributes) return false;

        // The count is taken before this element's own declarations are added, so that Close can
        // cut the list back to what its siblings see.
        TOpenElement open{.ContentBegin = tag.End, .Declarations = FDeclarations.size()};
        // Inner declarations come after outer ones. When a prefix is declared again, both entries
        // are in the list and the last one is in force.
        for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
            FDeclarations.emplace_back(declaration.prefix().toString(),
                                       declaration.namespaceUri().toString());
        const QStringView ns = reader.namespaceUri();
        const QStringView name = reader.name();
        const TRole parent = FOpen.empty() ? TRole::Other : FOpen.back().Role;
        // An rdf:Description anywhere but right under rdf:RDF stays Other, as do rdf:Seq and
        // rdf:li. Properties inside them therefore get -1 as their description.
        if (ns == QLatin1StringView(kRdfNamespace) && name == u"RDF") {
            open.Role = TRole::RdfRoot;
        } else if (ns == QLatin1StringView(kRdfNamespace) && name == u"Description" &&
                   parent == TRole::RdfRoot) {
            open.Role = TRole::Description;
            open.Description = int(FResult.Descriptions.size());
            // Namespaces is copied after the element's own declarations were added, so it includes
            // them. The slash test cannot be misled by a value ending in a slash, as its closing
            // quote would stand between that and the ">".
            FResult.Descriptions.push_back({.StartTag = tag,
                                            .Name = qualifiedName.toString(),
                                            .Empty = text[tag.End - 2] == u'/',
                                            .Namespaces = FDeclarations});
        } else if (!FOpen.empty() && !ns.isEmpty() && ns != QLatin1StringView(kRdfNamespace) &&
                   ns != kMetaNamespace) {
            // The root is never a property: without it there would be no packet left.
            open.Role = TRole::Property;
            open.Property = FResult.Properties.size();
            // Whole ends at the start tag for now; Close extends it to the end tag. Adding the
            // entry here, not in Close, is what puts an element before its contents.
            FResult.Properties.push_back(
                {.Namespace = ns.toString(),
                 .Name = name.toString(),
                 .Whole = {tag.Begin, tag.End},
                 .Lead = LeadOf(text, tag.Begin),
                 .Description = parent == TRole::Description ? FOpen.back().Description : -1});
        }
        AddAttributes(reader, *attributes, open.Description);
        FOpen.push_back(open);
        return true;
    }

    void AddAttributes(const QXmlStreamReader& reader, const std::vector<TWrittenAttribute>& written,
                       int description) {
        const QXmlStreamAttributes attributes = reader.attributes();
        // Going through the written attributes gives the spans, and the reader's list is consulted
        // for the namespace. Qualified names can link the two because a well-formed tag has no
        // name twice.
        for (const TWrittenAttribute& attribute : written) {
            if (IsDeclaration(attribute.Name)) continue;
            const auto read = std::ranges::find_if(attributes, [&](const QXmlStreamAttribute& candidate) {
                return candidate.qualifiedName() == attribute.Name;
            });
            const QStringView ns = read == attributes.end() ? QStringView() : read->namespaceUri();
            // Attributes without a namespace and those of RDF itself, such as rdf:about, are not
            // properties. A description keeps their spans; on other elements they are passed over.
            if (ns.isEmpty() || ns == QLatin1StringView(kRdfNamespace)) {
                if (description >= 0)
                    FResult.Descriptions[size_t(description)].OtherAttributes.push_back(attribute.Whole);
                continue;
            }
            FResult.Properties.push_back({.Namespace = ns.toString(),
                                          .Name = read->name().toString(),
                                          .IsAttribute = true,
                                          .Whole = attribute.Whole,
                                          .Lead = LeadOf(FResult.Text, attribute.Whole.Begin),
                                          .Value = attribute.Value,
                                          .Description = description});
        }
    }

    bool Close(const QXmlStreamReader& reader) {
        const std::optional<qsizetype> end = TagEnd(reader);
        if (!end || FOpen.empty()) return false;
        const TOpenElement open = FOpen.back();
        FOpen.pop_back();
        // The element's own declarations go out of scope here, whatever its role.
        FDeclarations.resize(open.Declarations);
        if (open.Role != TRole::Property) return true;
        // Found by index because the list may have grown, and moved in memory, since the element
        // was opened.
        TXmpProperty& property = FResult.Properties[open.Property];
        property.Whole.End = *end;
        // For an empty-element tag the reader reports the end at the same offset as the start, so
        // there is no content to point at and Value stays unset. A separate start and end tag with
        // nothing between them do get a Value, an empty span.
        if (*end == open.ContentBegin) return true; // <name .../>
        const qsizetype endTag = FResult.Text.lastIndexOf(u'<', *end - 1);
        if (endTag < open.ContentBegin) return false;
        // Only text can be given a new value; comments, CDATA and elements inside are left as they are.
        if (FResult.Text.indexOf(u'<', open.ContentBegin) == endTag)
            property.Value = TXmpSpan{open.ContentBegin, endTag};
        return true;
    }

    TXmpStructure FResult;
    const qsizetype FBase; // a leading byte-order mark, which the reader does not count
    std::vector<TOpenElement> FOpen;
    std::vector<std::pair<QString, QString>> FDeclarations;
};

} // namespace

// Spans refer to the original text, so callers need not shift them for earlier replacements.
// Replacing [1, 2) of abcd by X and inserting Y at 3 gives aXcYd.
QString Spliced(const QString& text, std::vector<TXmpReplacement> replacements) {
    // With equal beginnings the smaller end comes first, so an insertion lands before a
    // replacement that starts at the same place. The reverse order would ask for a slice of
    // negative length.
    std::ranges::sort(replacements, {},
                      [](const TXmpReplacement& r) { return std::pair(r.Span.Begin, r.Span.End); });
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (const TXmpReplacement& replacement : replacements) {
        result += QStringView(text).sliced(copied, replacement.Span.Begin - copied);
        result += replacement.Text;
        copied = replacement.Span.End;
    }
    result += QStringView(text).sliced(copied);
    return result;
}

std::optional<TXmpStructure> ReadXmpStructure(const std::string& packet) {
    // Without this flag the decoder would drop a leading byte-order mark, and it would be lost
    // from the text that edits are made on.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(packet.data(), qsizetype(packet.size())));
    if (decoder.hasError()) return std::nullopt;
    const qsizetype base = text.startsWith(QChar(kByteOrderMark)) ? 1 : 0;
    return TStructureWalk(std::move(text), base).Run();
}

} // namespace lumora
