#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// Where a piece of the packet's text lies: [Begin, End) in UTF-16 code units of TXmpStructure::Text.
struct TXmpSpan {
    qsizetype Begin = 0;
    qsizetype End = 0;
    qsizetype Size() const { return End - Begin; }
};

// One property of an XMP packet as it is written: an attribute name="value" of a description (or of a
// structure inside a property), or an element <name ...>...</name> or <name .../>.
struct TXmpProperty {
    QString Namespace{};
    QString Name{}; // the local name
    bool IsAttribute = false;
    TXmpSpan Whole{};   // the attribute or the element from its "<" to the end of its end tag
    qsizetype Lead = 0; // where the white space before Whole begins
    // The attribute's value, or the element's text when it holds nothing but text; nothing otherwise.
    std::optional<TXmpSpan> Value{};
    // The index in TXmpStructure::Descriptions when the property belongs right to a description under
    // rdf:RDF (an attribute of it or a child element); -1 for properties nested deeper.
    int Description = -1;
};

// An rdf:Description right under rdf:RDF.
struct TXmpDescription {
    TXmpSpan StartTag{}; // "<rdf:Description ...>" or the whole "<rdf:Description .../>"
    QString Name{};      // its qualified name as written
    bool Empty = false;  // written as "<rdf:Description .../>"
    // Every namespace declaration in scope on it, its own and its ancestors', as prefix and URI ("" for the
    // default namespace).
    std::vector<std::pair<QString, QString>> Namespaces{};
    // Its attributes that are not properties and not declarations (rdf:about), as written.
    std::vector<TXmpSpan> OtherAttributes{};
};

// An XMP packet read with an XML reader. Properties are listed in document order, an element before what it
// holds.
struct TXmpStructure {
    QString Text; // the packet decoded from UTF-8, a leading byte-order mark included
    std::vector<TXmpProperty> Properties;
    std::vector<TXmpDescription> Descriptions;
};

inline constexpr char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// A piece of the text replaced by another (an empty span: inserted before Begin).
struct TXmpReplacement {
    TXmpSpan Span;
    QString Text;
};

// The text with the replacements made, which do not overlap; everything else stays as it was.
QString Spliced(const QString& text, std::vector<TXmpReplacement> replacements);

// The packet's structure; nothing when it is not well-formed XML in UTF-8 with namespaces, or declares a
// document type (which XMP does not allow, and whose entities would make the text differ from what is read).
std::optional<TXmpStructure> ReadXmpStructure(const std::string& packet);

} // namespace lumora
