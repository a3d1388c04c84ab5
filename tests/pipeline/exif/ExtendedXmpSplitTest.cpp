/*
 * Tests XmpSegments, which turns an XMP packet into JPEG segments: one when it fits, a standard
 * packet followed by extended parts when it is too large, and none when it neither fits nor can be
 * split. The first test takes a split packet apart again, reassembles the extended half and
 * compares the properties of both halves with those of the input. The second checks the number of
 * segments at each of these outcomes.
 */
#include "pipeline/exif/xmp/ExtendedXmpSplit.h"

#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/xmp/ExtendedXmpParts.h"
#include "pipeline/exif/xmp/XmpPacket.h"
#include "pipeline/exif/xmp/XmpStructure.h"
#include "tests/pipeline/MetadataFixtures.h"

#include <gtest/gtest.h>
#include <map>

using namespace lumora;
using namespace lumora::test;

namespace {

std::pair<QString, QString> Key(const char* ns, const char* name) {
    return {QString::fromLatin1(ns), QString::fromLatin1(name)};
}

// Each property right under a description, by namespace and name, with its text as written.
std::multimap<std::pair<QString, QString>, QString> TopProperties(const std::string& packet) {
    const std::optional<TXmpStructure> structure = ReadXmpStructure(packet);
    EXPECT_TRUE(structure) << "not well-formed: " << packet.substr(0, 300);
    std::multimap<std::pair<QString, QString>, QString> properties;
    // ASSERT_TRUE needs a function returning void, so the failure is recorded above and an empty
    // map is returned.
    if (!structure) return properties;
    for (const TXmpProperty& property : structure->Properties)
        if (property.Description >= 0)
            properties.emplace(std::pair(property.Namespace, property.Name),
                               structure->Text.sliced(property.Whole.Begin, property.Whole.Size()));
    return properties;
}

} // namespace

// The standard packet keeps what fits and names the extended description, a whole x:xmpmeta whose MD5 is
// its GUID; put together they hold every property of the packet, each under its own namespace (the prefix
// p means another namespace in each description), with the same text.
TEST(ExtendedXmpSplit, APacketTooLargeIsSplitSoThatBothHalvesHoldEveryProperty) {
    const std::string packet = LargeXmpPacket(1500, 35000, 45000);
    const std::vector<std::vector<uint8_t>> segments = XmpSegments(packet);
    // One standard segment and at least two extended ones, so that reassembly from several parts
    // is really exercised.
    ASSERT_GE(segments.size(), 3u);
    const std::string standard = XmpPacketOfPayload(TExifSegments::Payload(segments[0]));
    EXPECT_LE(standard.size(), kMaxStandardXmpPacket);

    std::vector<TExtendedXmpPart> parts;
    for (size_t i = 1; i < segments.size(); ++i) {
        const std::optional<TExtendedXmpPart> part = ExtendedXmpPartOf(segments[i]);
        ASSERT_TRUE(part) << i;
        // A stored segment begins with its 16-bit length, which counts itself, so 65535 bytes is
        // the most it can hold.
        EXPECT_LE(segments[i].size(), 0xFFFFu) << i;
        parts.push_back(*part);
    }
    const std::optional<std::string> extended = AssembledExtendedXmp(parts);
    ASSERT_TRUE(extended);
    EXPECT_TRUE(extended->starts_with("<x:xmpmeta ")) << extended->substr(0, 100);
    // The GUID is the MD5 of the complete extended text, so the same value must appear in each
    // part and in the standard packet's name for it.
    EXPECT_EQ(ExtendedXmpGuid(*extended), Md5Hex(*extended));
    for (const TExtendedXmpPart& part : parts)
        EXPECT_EQ(part.Guid, Md5Hex(*extended));
    EXPECT_EQ(ExtendedXmpGuidNamed(standard), Md5Hex(*extended));

    auto together = TopProperties(standard);
    // The split adds this property to the standard half. The input has none, so it is taken out
    // before comparing, and exactly one must be found.
    EXPECT_EQ(together.erase(Key("http://ns.adobe.com/xmp/note/", "HasExtendedXMP")), 1u);
    // Merging multimaps moves equal keys as well, so a property left in both halves would appear
    // twice and fail the comparison.
    together.merge(TopProperties(*extended));
    EXPECT_EQ(together, TopProperties(packet));
    // The halves could also agree with an input lacking these properties; the counts show that it
    // has them, once each.
    EXPECT_EQ(together.count(Key("urn:lumora:test", "Note")), 1u);
    EXPECT_EQ(together.count(Key("http://ns.adobe.com/photoshop/1.0/", "Instructions")), 1u);
    // The largest went, and only as many as needed.
    EXPECT_TRUE(TopProperties(*extended).contains(Key("http://ns.adobe.com/photoshop/1.0/", "Instructions")));
    EXPECT_TRUE(TopProperties(standard).contains(Key("http://purl.org/dc/elements/1.1/", "description")));
}

TEST(ExtendedXmpSplit, APacketIsSplitOnlyWhenItMustAndCanBe) {
    const std::string fits = LargeXmpPacket(10, 100, 100);
    const std::string fitsWithoutPadding = LargeXmpPacket(10, 32000, 31000);
    // Guards the case itself: if the packet fitted with its padding, the test would not show that
    // padding is left out before splitting.
    ASSERT_GT(fitsWithoutPadding.size(), kMaxStandardXmpPacket);
    const std::string large = LargeXmpPacket(10, 40000, 40000);
    // Ends inside the Instructions element, so its closing tag and those around it are missing.
    const std::string broken = large.substr(0, large.find("</p:Instructions>"));
    // Nothing that could move: the size lies in a comment.
    const std::string unmovable =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><!--" + std::string(70000, '-') +
        "--><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"a\"/>"
        "</rdf:RDF></x:xmpmeta>";
    struct TCase {
        const char* What;
        std::string Packet;
        // 0 means that no XMP is written at all, since a truncated packet would be unusable; 2 is
        // a standard packet with one extended part.
        size_t Segments;
    };
    for (const TCase& c : {TCase{"fits", fits, 1}, TCase{"fits without its padding", fitsWithoutPadding, 1},
                           TCase{"too large", large, 2}, TCase{"too large and not well-formed", broken, 0},
                           TCase{"too large in what cannot move", unmovable, 0}}) {
        const std::vector<std::vector<uint8_t>> segments = XmpSegments(c.Packet);
        EXPECT_EQ(segments.size(), c.Segments) << c.What;
        if (c.Segments == 1) {
            // A packet that needs no split must come out exactly as XmpSegment makes it, without a
            // name for an extended description.
            EXPECT_EQ(segments[0], XmpSegment(c.Packet)) << c.What;
        }
    }
}
