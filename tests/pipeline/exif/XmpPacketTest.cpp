/*
 * Checks that an edit to an XMP packet changes only the property it is meant for. Packets are
 * built as strings, passed to the functions that set the pixel size, strip the location or swap
 * the extended GUID, and compared whole with the expected string, so one stray byte fails a test.
 * Look-alikes under other namespaces stand beside the real properties. Packets that cannot be
 * parsed must come back untouched or as no value.
 */
#include "pipeline/exif/xmp/XmpPacket.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// A packet as photo managers write it around the given descriptions: the wrapper, then padding.
std::string Wrapped(const std::string& descriptions) {
    // The begin attribute holds the UTF-8 byte-order mark. The rdf prefix is declared here, so the
    // descriptions need not declare it. Input and expected text both get the same 100 spaces: an
    // edit that shortens the packet must not make up the length in the padding.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions + "\n</rdf:RDF>\n</x:xmpmeta>\n" + std::string(100, ' ') + "\n<?xpacket end=\"w\"?>";
}

} // namespace

TEST(XmpPacket, PixelPropertiesAreFoundUnderTheirNamespacesWhateverThePrefixAndQuotes) {
    // Width and height are put in both as attributes and as elements, with mixed quotes and spaces
    // around equals signs. The fixed 4000s are decoys: the same name in another namespace, a
    // longer name, and an ImageWidth nested in a foreign structure. They must still read 4000
    // after the edit.
    const auto packet = [](const char* width, const char* height, const char* orientation) {
        return Wrapped(
            std::string("<rdf:Description rdf:about='' xmlns:ex='http://ns.adobe.com/exif/1.0/'\r\n"
                        " xmlns:t = \"http://ns.adobe.com/tiff/1.0/\" xmlns:other=\"urn:other\"\n"
                        " ex:PixelXDimension='") +
            width + "' ex:PixelYDimension = \"" + height + "\" t:Orientation=\"" + orientation +
            "\"\n other:PixelXDimension=\"4000\">\n"
            " <t:ImageWidth>" +
            width + "</t:ImageWidth><t:ImageLength rdf:datatype=\"urn:int\">" + height +
            "</t:ImageLength >\n"
            " <ex:PixelXDimensionNote>4000</ex:PixelXDimensionNote>\n"
            " <other:Size><t:ImageWidth><!-- a comment -->4000</t:ImageWidth></other:Size>\n"
            "</rdf:Description>");
    };
    // Width goes from 4000 to 640 and height from 3000 to 480 in both spellings. The orientation
    // goes from 6 to 1 although no argument asks for it: a call that sets the size also resets the
    // turn.
    EXPECT_EQ(SetXmpPixelProperties(packet("4000", "3000", "6"), 640, 480), packet("640", "480", "1"));
    // The same packet needs no change when it says the size already, and comes back as it was.
    EXPECT_EQ(SetXmpPixelProperties(packet("640", "480", "1"), 640, 480), packet("640", "480", "1"));
}

TEST(XmpPacket, LocationGoesWithTheWhiteSpaceBeforeItWhereverItIsWrittenAndNothingElseChanges) {
    // Stops before the closing bracket of the tag, so a case can go on with attributes or close
    // it. What counts for each prefix is the address it is bound to.
    const std::string declarations =
        "<rdf:Description rdf:about=\"\" xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\"\n"
        " xmlns:ext=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\" xmlns:other=\"urn:other\"\n"
        " xmlns:mm=\"http://ns.adobe.com/xap/1.0/mm/\" "
        "xmlns:evt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\"";
    const std::string drone =
        "<rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
        "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    struct TCase {
        const char* What;
        std::string Packet;
        std::string Expected;
    };
    for (
        const TCase& c : {
            // Each removed item takes the white space before it along: the line break and space
            // ahead of exif:GPSLatitude go too, which leaves the date one space after the
            // declarations. Credit, Headline and the date share namespaces with removed properties
            // and stay; other:City stays for its namespace and ps:CityNote for its longer name.
            TCase{
                "attributes, elements, a structure and a resource; look-alikes stay",
                declarations +
                    "\n exif:GPSLatitude=\"48,51.504N\" exif:DateTimeOriginal=\"2024-05-01\" ps:City='Paris' "
                    "ps:Credit=\"Me &amp; you\"\n"
                    " other:City=\"Kept\" exif:GPSAltitude = \"35/1\">\n"
                    " <exif:GPSLongitude>2,17.67E</exif:GPSLongitude>\n"
                    " <exif:GPSVersionID/>\n"
                    " <ext:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
                    "<ext:City>Paris</ext:City></rdf:li></rdf:Bag></ext:LocationShown>\n"
                    " <ps:Country rdf:resource=\"urn:fr\"/>\n"
                    " <ps:Headline>Eiffel</ps:Headline><ps:CityNote>kept</ps:CityNote>\n"
                    "</rdf:Description>",
                declarations + " exif:DateTimeOriginal=\"2024-05-01\" ps:Credit=\"Me &amp; you\"\n"
                               " other:City=\"Kept\">\n"
                               " <ps:Headline>Eiffel</ps:Headline><ps:CityNote>kept</ps:CityNote>\n"
                               "</rdf:Description>"},
            TCase{"inside a property that stays, and under a prefix bound anew further in",
                  declarations +
                      ">\n <mm:History><rdf:Seq>\n  <rdf:li evt:action=\"saved\" exif:GPSLatitude=\"1N\"/>\n"
                      "  <rdf:li><rdf:Description "
                      "evt:action=\"edited\"><exif:GPSLongitude>2E</exif:GPSLongitude>"
                      "</rdf:Description></rdf:li>\n"
                      " </rdf:Seq></mm:History>\n"
                      " <other:Note xmlns:ps=\"urn:not-photoshop\" ps:City=\"Kept\"/>\n"
                      "</rdf:Description>",
                  declarations +
                      ">\n <mm:History><rdf:Seq>\n  <rdf:li evt:action=\"saved\"/>\n"
                      "  <rdf:li><rdf:Description evt:action=\"edited\"></rdf:Description></rdf:li>\n"
                      " </rdf:Seq></mm:History>\n"
                      " <other:Note xmlns:ps=\"urn:not-photoshop\" ps:City=\"Kept\"/>\n"
                      "</rdf:Description>"},
            // As a drone writes them, the older firmwares' misspelling and the rangefinder's target included.
            TCase{
                "a drone's position",
                drone +
                    "\n drone-dji:AbsoluteAltitude=\"+112.45\" drone-dji:RelativeAltitude=\"+50.10\""
                    "\n drone-dji:GpsLatitude=\"22.5421\" drone-dji:GpsLongtitude=\"113.9577\""
                    "\n drone-dji:GpsLongitude=\"113.9577\" drone-dji:GimbalYawDegree=\"-90.0\""
                    "\n drone-dji:RtkFlag=\"50\" drone-dji:RtkStdLat=\"0.01\" drone-dji:LRFTargetLat=\"22.5\""
                    "\n drone-dji:FlightXSpeed=\"0.0\"/>",
                drone + " drone-dji:GimbalYawDegree=\"-90.0\"\n drone-dji:FlightXSpeed=\"0.0\"/>"},
            TCase{"end tags with white space before their \">\"",
                  drone + ">\n <exif:GPSLatitude>48,51.5N</exif:GPSLatitude >"
                          "\n <drone-dji:GpsLongitude>2.29</drone-dji:GpsLongitude\n>"
                          "\n <exif:Flash>0</exif:Flash ></rdf:Description>",
                  drone + ">\n <exif:Flash>0</exif:Flash ></rdf:Description>"},
        }) {
        // An empty optional means the packet was refused, so the ASSERT has to come before the
        // dereference. It also ends the whole test: cases after a refused one do not run.
        const std::optional<std::string> stripped = RemoveXmpLocation(Wrapped(c.Packet));
        ASSERT_TRUE(stripped) << c.What;
        EXPECT_EQ(*stripped, Wrapped(c.Expected)) << c.What;
    }
}

// A packet without a change to make comes back byte for byte, whatever its layout: a byte-order mark, CR LF
// line ends, comments, CDATA, characters beyond ASCII.
TEST(XmpPacket, APacketThatNeedsNoChangeComesBackAsItWas) {
    // The orientation is 1 already and no width or height is written, so the size call has nothing
    // to correct and must not add what is absent.
    const std::string packet =
        "\xEF\xBB\xBF<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W\"?>\r\n<!-- made by hand -->\r\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Caf\xC3\xA9 "
        "<![CDATA[<b>]]></rdf:li></rdf:Alt></dc:title>"
        "\r\n<tiff:Orientation>1</tiff:Orientation>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\r\n<?xpacket end=\"w\"?>\r\n";
    EXPECT_EQ(RemoveXmpLocation(packet), packet);
    EXPECT_EQ(SetXmpPixelProperties(packet, 64, 48), packet);
    std::string turned = packet;
    turned.replace(turned.find(">1<"), 3, ">6<");
    EXPECT_EQ(SetXmpPixelProperties(turned, 64, 48), packet) << "only the value changes, the rest stays";
}

// A packet that is not well-formed XML is never cut by a guess: its location cannot be told from the rest,
// and its pixel properties are not set.
TEST(XmpPacket, APacketThatIsNotWellFormedIsNeverEdited) {
    // Ends inside the description's start tag, so each case chooses between more attributes and a
    // closing bracket.
    const std::string head =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
    const std::string tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
    // The case with a document type declares its entity properly, yet is refused like the others:
    // the latitude element there holds only a reference, and its text stands in the declaration.
    const std::pair<const char*, std::string> cases[] = {
        // As a fuzzer made it: a value that runs on for kilobytes without its closing quote.
        {"an unterminated attribute",
         head + " tiff:ImageWidth=\"3o" + std::string(9000, 'o') + " exif:GPSLatitude=\"1N\"/>" + tail},
        {"an undeclared prefix", head + " exif:GPSLatitude=\"1N\" ps:City=\"Paris\"/>" + tail},
        {"a mismatched end tag", head + "><exif:GPSLatitude>1N</exif:GPSLongitude>" + tail},
        {"a document type with an entity", "<!DOCTYPE x:xmpmeta [<!ENTITY e \"1N\">]>" + head +
                                               "><exif:GPSLatitude>&e;</exif:GPSLatitude>" + tail},
        {"bytes that are not UTF-8", head + " exif:GPSLatitude=\"1\xFFN\"/>" + tail},
        {"a second root", head + " exif:GPSLatitude=\"1N\"/>" + tail + "<x:xmpmeta/>"},
        {"cut short", head + " exif:GPSLatitude=\"1N\">"},
    };
    for (const auto& [what, packet] : cases) {
        // The two calls report failure differently. Removal gives no value, so a caller can tell
        // that the location is still there; setting the size hands back the input, which looks the
        // same as a packet that needed no change.
        EXPECT_EQ(RemoveXmpLocation(packet), std::nullopt) << what;
        EXPECT_EQ(SetXmpPixelProperties(packet, 64, 48), packet) << what;
    }
}

TEST(XmpPacket, TheExtendedGuidIsReadAndNamedAnewAsAProperty) {
    // The element text spells out the property with the value AAAA. It is character data, not an
    // attribute, so it must be neither read nor rewritten, whatever the note argument adds to the
    // start tag.
    const auto packet = [](const std::string& note) {
        return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
               "xmlns:n=\"http://ns.adobe.com/xmp/note/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" +
               note +
               "><dc:format>n:HasExtendedXMP=\"AAAA\"</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    const std::string guid(32, 'A'), other(32, 'B');
    EXPECT_EQ(ExtendedXmpGuidNamed(packet(" n:HasExtendedXMP='" + guid + "'")), guid);
    EXPECT_EQ(ExtendedXmpGuidNamed(packet("")), "") << "text that only looks like the property names nothing";
    EXPECT_EQ(NameExtendedXmpGuid(packet(" n:HasExtendedXMP='" + guid + "'"), other),
              packet(" n:HasExtendedXMP='" + other + "'"));
    // An empty GUID takes the property out together with the space before it, since nothing stands
    // between the last declaration and the bracket in the expected packet.
    EXPECT_EQ(NameExtendedXmpGuid(packet(" n:HasExtendedXMP='" + guid + "'"), ""), packet(""));
}
