/*
 * Tests RemoveExtendedXmpLocation, which edits a standard XMP packet and the extended XMP segments
 * in place and returns a note, empty when there is nothing to report. The packet names its
 * extended description by the MD5 of that text, so the packet and the parts have to change
 * together. The first test covers descriptions that stay untouched or are dropped; the second
 * covers one that loses a place and therefore gets a new GUID.
 */
#include "pipeline/exif/xmp/ExtendedXmpLocation.h"

#include "pipeline/exif/xmp/ExtendedXmpParts.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/MetadataFixtures.h"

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

// The properties land inside the rdf:Description tag as attributes, so a non-empty argument must
// begin with a blank.
std::string DescriptionWith(const std::string& properties) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" photoshop:Headline=\"Eiffel\"" +
           properties + "/></rdf:RDF></x:xmpmeta>";
}

const std::string kDescription = DescriptionWith("");

// An empty GUID leaves out the whole attribute with its leading blank. That is the exact text
// expected once the name has been removed from a packet.
std::string PacketNaming(const std::string& guid) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\"" +
           (guid.empty() ? "" : " xmpNote:HasExtendedXMP=\"" + guid + "\"") + "/></rdf:RDF></x:xmpmeta>";
}

} // namespace

TEST(ExtendedXmpLocation, PartsWithoutAPlaceStayAndPartsThatCannotBeCheckedGo) {
    const std::string guid = Md5Hex(kDescription);
    const TSegments parts = Stored(ExtendedXmpParts(kDescription, guid, 60));
    // The same text under another GUID: only the GUID tells these parts from the named ones.
    const TSegments stranger = Stored(ExtendedXmpParts(kDescription, Md5Hex("another"), 60));
    // Cuts into the closing x:xmpmeta tag. Its case uses the MD5 of the cut text, so the GUID
    // matches and only the XML check can reject it.
    const std::string broken = kDescription.substr(0, kDescription.size() - 5);
    struct TCase {
        const char* What;
        std::string Packet;
        TSegments Segments;
        TSegments Expected;
        std::string ExpectedPacket;
        std::string Note; // a word the note has; none when empty
    };
    for (const TCase& c : {
             // The stranger goes, and the named parts keep their reversed order: they count as
             // whole although the second comes first.
             TCase{"named, whole, no place",
                   PacketNaming(guid),
                   {parts[1], stranger[0], parts[0]},
                   {parts[1], parts[0]},
                   PacketNaming(guid),
                   ""},
             TCase{"a part missing", PacketNaming(guid), {parts[1]}, {}, PacketNaming(""), "incomplete"},
             TCase{"a part twice",
                   PacketNaming(guid),
                   {parts[0], parts[0], parts[1]},
                   {},
                   PacketNaming(""),
                   "incomplete"},
             TCase{"not named", PacketNaming(Md5Hex("other")), parts, {}, PacketNaming(""), ""},
             TCase{"a GUID of blanks",
                   PacketNaming(std::string(32, ' ')),
                   Stored(ExtendedXmpParts(kDescription, std::string(32, ' '), 60)),
                   {},
                   PacketNaming(""),
                   ""},
             TCase{"not well-formed",
                   PacketNaming(Md5Hex(broken)),
                   Stored(ExtendedXmpParts(broken, Md5Hex(broken), 60)),
                   {},
                   PacketNaming(""),
                   "well-formed"},
         }) {
        std::string packet = c.Packet;
        TSegments segments = c.Segments;
        const std::string note = RemoveExtendedXmpLocation(packet, segments);
        EXPECT_EQ(segments, c.Expected) << c.What;
        EXPECT_EQ(packet, c.ExpectedPacket) << c.What;
        EXPECT_EQ(note.empty(), c.Note.empty()) << c.What << ": " << note;
        // Searching for an empty word succeeds at 0, so for cases without a note the check above
        // is the one that decides.
        EXPECT_NE(note.find(c.Note), std::string::npos) << c.What << ": " << note;
    }
}

TEST(ExtendedXmpLocation, APlaceLeavesTheDescriptionWhichIsStoredAnewUnderItsOwnGuid) {
    // The place is the only difference from kDescription, so removing it must give that text back
    // byte for byte.
    const std::string withPlace = DescriptionWith(" photoshop:City=\"Paris\"");
    std::string packet = PacketNaming(Md5Hex(withPlace));
    TSegments segments = Stored(ExtendedXmpParts(withPlace, Md5Hex(withPlace), 100));
    EXPECT_EQ(RemoveExtendedXmpLocation(packet, segments), "");
    // The changed text has another MD5, so a packet still naming the old GUID would no longer lead
    // to its description.
    EXPECT_EQ(packet, PacketNaming(Md5Hex(kDescription)));
    ASSERT_EQ(segments.size(), 1u);
    const std::optional<TExtendedXmpPart> part = ExtendedXmpPartOf(segments[0]);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Guid, Md5Hex(kDescription));
    // A full length equal to the text and an offset of 0 mean that this one part holds the whole
    // description.
    EXPECT_EQ(std::make_pair(part->FullLength, part->Offset),
              std::make_pair(uint32_t(kDescription.size()), 0u));
    EXPECT_EQ(std::string(part->Data.begin(), part->Data.end()), kDescription);
}
