/*
 * Runs RemoveExtendedXmpLocation over packets and segment lists and checks what is left of both.
 * Parts stay only where the packet names their GUID and the set is whole, with no part repeated;
 * otherwise they go. The packet comes out unchanged in every case.
 */
#include "pipeline/exif/ExtendedXmpLocation.h"

#include "ExifFixtures.h"
#include "MetadataFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

using TSegments = std::vector<std::vector<uint8_t>>;

// The parts as a JPEG source's segments keep them: without the 0xFF and the marker.
TSegments Stored(const TSegments& segments) {
    TSegments stored;
    for (const std::vector<uint8_t>& segment : segments)
        stored.emplace_back(segment.begin() + 2, segment.end());
    return stored;
}

const std::string kDescription = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                 "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                                 "photoshop:Headline=\"Eiffel\"/></rdf:RDF></x:xmpmeta>";

std::string PacketNaming(const std::string& guid) {
    return "<rdf:Description xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
           guid + "\"/>";
}

} // namespace

TEST(ExtendedXmpLocation, PartsWithoutAPlaceStayAndPartsThatCannotBeCheckedGo) {
    const std::string guid = Md5Hex(kDescription);
    const TSegments parts = Stored(ExtendedXmpParts(kDescription, guid, 60));
    // The same text cut the same way under another GUID, so the GUID is what tells it from parts.
    const TSegments stranger = Stored(ExtendedXmpParts(kDescription, Md5Hex("another"), 60));
    struct TCase {
        const char* What;
        std::string Packet;
        TSegments Segments;
        TSegments Expected;
    };
    // The first case gives the parts in reverse with a stranger between: the stranger goes and the
    // others keep their given order, not sorted. In the last case packet and parts agree on the
    // GUID, yet blanks are refused as a name.
    for (const TCase& c : {
             TCase{"named, whole, no place",
                   PacketNaming(guid),
                   {parts[1], stranger[0], parts[0]},
                   {parts[1], parts[0]}},
             TCase{"a part missing", PacketNaming(guid), {parts[1]}, {}},
             TCase{"a part twice", PacketNaming(guid), {parts[0], parts[0], parts[1]}, {}},
             TCase{"not named", PacketNaming(Md5Hex("other")), parts, {}},
             TCase{"a GUID of blanks",
                   PacketNaming(std::string(32, ' ')),
                   Stored(ExtendedXmpParts(kDescription, std::string(32, ' '), 60)),
                   {}},
         }) {
        // The call changes both arguments in place, so each case works on copies.
        std::string packet = c.Packet;
        TSegments segments = c.Segments;
        RemoveExtendedXmpLocation(packet, segments);
        EXPECT_EQ(segments, c.Expected) << c.What;
        EXPECT_EQ(packet, c.Packet) << c.What;
    }
}
