// What of a source's metadata a result cannot carry is told, never dropped without a word.
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/exif/xmp/XmpPacket.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/MetadataFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// An EXIF structure larger than a JPEG segment holds: valid directories, then a long maker note's worth of
// bytes.
std::vector<uint8_t> LargeExifTiff() {
    std::vector<uint8_t> tiff = OrientedExifTiff(1, 5, 3);
    // Growing the vector leaves the front as it is, so the directories and their offsets stay
    // right. 70000 bytes are more than the 16-bit length of a segment can state.
    tiff.resize(70000, 0x55);
    return tiff;
}

} // namespace

TEST(MetadataLeftOut, IsToldWithWhatAndWhy) {
    const TBitmap32 picture = GradientPicture(5, 3);
    const std::vector<uint8_t> stream = EncodeJpeg(picture);
    // The full packet has over 80000 characters, so cutting it at 75000 loses its closing tags. It
    // is then too long for one segment and, no longer being well-formed, cannot be split into
    // several.
    const std::string brokenLarge = LargeXmpPacket(10, 40000, 40000).substr(0, 75000);
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Source;
        TLocation Location;
        std::vector<std::string> LeftOut; // a distinctive part of each sentence
        std::string Carried;              // text the result still holds; none when empty
    };
    // The unterminated packet appears with both location settings: it is carried unchanged when
    // the place may stay, but left out when the place must go, since it cannot be taken out of XML
    // that does not parse.
    const TCase cases[] = {
        {"exif.webp",
         WebpOf(picture, {RiffChunk("EXIF", LargeExifTiff())}),
         TLocation::Kept,
         {"its EXIF block (70000 bytes) is larger than a JPEG segment holds"},
         ""},
        {"exif.heic",
         HeifOf(picture, {.ExifTiff = LargeExifTiff()}),
         TLocation::Kept,
         {"its EXIF block (70000 bytes)"},
         ""},
        {"exif.png",
         PngOf(picture, {PngChunk("eXIf", LargeExifTiff())}),
         TLocation::Kept,
         {"its EXIF block"},
         ""},
        {"unterminated.jpg",
         JpegOf(picture, {XmpApp1Segment(UnterminatedXmpPacket())}),
         TLocation::Kept,
         {},
         UnterminatedXmpPacket()},
        {"unterminated-gps.jpg",
         JpegOf(picture, {XmpApp1Segment(UnterminatedXmpPacket())}),
         TLocation::Removed,
         {"its XMP packet is not well-formed XML, so its location could not be taken out"},
         ""},
        {"broken-large.webp",
         WebpOf(picture, {RiffChunk("XMP ", Bytes(brokenLarge))}),
         TLocation::Kept,
         {"its XMP packet (75000 bytes) does not fit a JPEG segment and could not be split"},
         ""},
        {"both.webp",
         WebpOf(picture,
                {RiffChunk("EXIF", LargeExifTiff()), RiffChunk("XMP ", Bytes(UnterminatedXmpPacket()))}),
         TLocation::Removed,
         {"its EXIF block", "its XMP packet is not well-formed"},
         ""},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        // The same encoded stream serves each row; 5 and 3 are the width and height of its
        // picture.
        const TResultJpeg result =
            AddSourceMetadata(folder.Write(c.Name, c.Source), stream, 5, 3, c.Location);
        // Must end the test on a mismatch, because the loop below uses the expected count to index
        // the sentences received. One sentence too many fails here as well.
        ASSERT_EQ(result.LeftOut.size(), c.LeftOut.size()) << c.Name;
        for (size_t i = 0; i < c.LeftOut.size(); ++i)
            EXPECT_NE(result.LeftOut[i].find(c.LeftOut[i]), std::string::npos)
                << c.Name << ": " << result.LeftOut[i];
        const TExifSegments written = ReadExifSegments(result.Bytes);
        // Holds for each row: the source has either no EXIF or a block too large to carry.
        EXPECT_TRUE(written.Exif.empty()) << c.Name;
        // With an empty Carried this demands that no packet was written, not even a part of one.
        EXPECT_EQ(XmpPacketOfPayload(TExifSegments::Payload(written.Xmp)), c.Carried) << c.Name;
    }
}
