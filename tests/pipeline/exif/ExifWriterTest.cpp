/*
 * Tests how the metadata of a source photo is joined to a newly encoded JPEG. ComposeResultJpeg is
 * fed hand-made segments, so exact output bytes can be stated; AddSourceMetadata is fed files, so
 * reading the source is covered too. The byte-level tests walk the result with Markers and
 * PictureAfterJfif. The last two tests write it to a temporary folder and let exiftool and djpeg
 * read it, which gives a verdict independent of the project's own parsing; they skip themselves
 * when a tool they need is not installed.
 */
#include "pipeline/exif/ExifWriter.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/output/JpegEncoder.h"
#include "pipeline/output/SafeFileWriter.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;
using namespace lumora::test;
using namespace std::literals;

namespace {

// The size the EXIF entries must end up with. It differs from the 4000 x 3000 of the made-up
// camera source, so a size left over from the source fails the check.
constexpr int kNewWidth = 160, kNewHeight = 120;

// The shell does the lookup: command -v exits with 0 when it can resolve the name. The name goes
// in unquoted, so it must be a plain word.
bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Gathers standard output only; the exit status is not looked at, so a failed command shows up as
// short or empty text.
std::string CommandOutput(const std::string& command) {
    // pclose as the deleter also waits for the child process. When popen fails the pointer is
    // null, the deleter does not run and the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

// exiftool's reading of a file, tags keyed "Group:Tag" with numbers as numbers.
QJsonObject ExifToolTags(const std::string& path) {
    // -n asks for stored values instead of descriptions, so the byte order reads as "II" or "MM".
    // The path stands between single quotes and must contain none itself.
    const std::string json = CommandOutput("exiftool -j -n -G1 -a '" + path + "' 2>/dev/null");
    // The JSON is an array with one object per file. When the output is empty, at(0) yields an
    // undefined value and the caller gets an object without tags, in which every lookup is
    // undefined.
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).array().at(0).toObject();
}

// djpeg's size of the decoded picture ("W H"), empty when it cannot decode the file.
std::string DecodedSize(const std::string& path) {
    // For a 160 x 120 colour picture the PNM output starts "P6\n160 120\n255\n", 15 bytes, so 20
    // are enough to hold both newlines around the size.
    const std::string header = CommandOutput("djpeg -pnm '" + path + "' 2>/dev/null | head -c 20");
    const size_t first = header.find('\n'), second = header.find('\n', first + 1);
    return first == std::string::npos || second == std::string::npos
               ? ""
               : header.substr(first + 1, second - first - 1);
}

// The markers of a file up to its start of scan.
std::vector<uint8_t> Markers(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> markers;
    // Starts behind the two SOI bytes and needs four readable bytes, marker and length, for each
    // step. The cap of 64 bounds the walk on damaged input.
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && markers.size() < 64;) {
        markers.push_back(jpeg[at + 1]);
        if (jpeg[at + 1] == 0xDA) break;
        // The length field counts its own two bytes but not the 0xFF and the marker, hence the
        // extra 2: a length of 16 moves on by 18.
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

std::vector<uint8_t> EncodedPicture() {
    return EncodeJpeg(GradientPicture(kNewWidth, kNewHeight));
}

// The encoder's stream from its DQT on: what follows the carried segments.
std::vector<uint8_t> PictureAfterJfif(const std::vector<uint8_t>& stream) {
    // SOI, then the APP0 marker, then the length stored in bytes 4 and 5: a length of 16 puts the
    // next segment at 20. The stream must start with an APP0 for this to hold.
    const size_t app0 = 2 + 2 + (size_t(stream[4]) << 8 | stream[5]);
    return {stream.begin() + long(app0), stream.end()};
}

// Segments are given in stored form, the two length bytes and then the payload, without the 0xFF
// and the marker. An empty vector means the source has no such segment.
TSourceMetadata WithSegments(std::vector<uint8_t> exif, std::vector<uint8_t> iptc = {},
                             std::vector<uint8_t> comment = {}) {
    TSourceMetadata metadata;
    metadata.Exif = std::move(exif);
    metadata.Iptc = std::move(iptc);
    metadata.Comment = std::move(comment);
    return metadata;
}

template <typename T> bool EndsWith(const std::vector<T>& all, const std::vector<T>& tail) {
    // The size is compared first because stepping back from the end by more than the vector holds
    // would be undefined.
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - long(tail.size()));
}

} // namespace

TEST(ExifWriter, WritesSoiTheCarriedSegmentsThenThePictureFromItsTables) {
    const std::vector<uint8_t> stream = EncodedPicture();
    // PictureAfterJfif takes bytes 4 and 5 for an APP0 length, so the checks below mean nothing
    // unless this holds.
    ASSERT_EQ(Markers(stream).at(0), 0xE0) << "the encoder writes a JFIF segment first";

    // Each length counts itself: 8 is two length bytes plus the six of "Exif\0\0".
    const TSourceMetadata all =
        WithSegments({0, 8, 'E', 'x', 'i', 'f', 0, 0}, {0, 4, 'P', 'S'}, {0, 5, 'a', 'b', 'c'});
    const std::vector<uint8_t> written = ComposeResultJpeg(all, stream, kNewWidth, kNewHeight).Bytes;
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 2), (std::vector<uint8_t>{0xFF, 0xD8}));
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 2, written.begin() + 12),
              (std::vector<uint8_t>{0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0}));
    const std::vector<uint8_t> markers = Markers(written);
    EXPECT_EQ(std::vector<uint8_t>(markers.begin(), markers.begin() + 4),
              (std::vector<uint8_t>{0xE1, 0xED, 0xFE, 0xDB}));
    // SOI is 2 bytes, and each carried segment is its stored length plus 2 for the marker: 8 + 2,
    // 4 + 2 and 5 + 2. The sum leaves no room for the encoder's JFIF segment.
    EXPECT_EQ(written.size(), 2 + 10 + 6 + 7 + PictureAfterJfif(stream).size());
    EXPECT_TRUE(EndsWith(written, PictureAfterJfif(stream)));

    // With EXIF alone the tables come second, so empty IPTC and comment vectors must not produce
    // empty segments.
    EXPECT_EQ(Markers(ComposeResultJpeg(WithSegments(all.Exif), stream, kNewWidth, kNewHeight).Bytes).at(1),
              0xDB);
}

TEST(ExifWriter, SkipsEachLeadingMetadataSegmentOfTheStreamOnlyInItsOrder) {
    // The smallest legal segment: a length of 2 that covers nothing but itself. It keeps the
    // expected lead down to six bytes.
    const TSourceMetadata segments = WithSegments({0, 2});
    const auto compose = [&](std::vector<uint8_t> stream) {
        return ComposeResultJpeg(segments, std::move(stream), kNewWidth, kNewHeight).Bytes;
    };
    // Stands for the start of the picture, the first segment that must not be skipped.
    const std::vector<uint8_t> tables = JpegSegment(0xDB, {0, 1, 2});
    const auto stream = [&](std::vector<std::vector<uint8_t>> head) {
        std::vector<uint8_t> bytes{0xFF, 0xD8};
        for (const auto& segment : head)
            bytes.insert(bytes.end(), segment.begin(), segment.end());
        bytes.insert(bytes.end(), tables.begin(), tables.end());
        return bytes;
    };
    const std::vector<uint8_t> app0 = JpegSegment(0xE0, {1}), app1 = JpegSegment(0xE1, {2}),
                               app13 = JpegSegment(0xED, {3}), com = JpegSegment(0xFE, {4});
    const std::vector<uint8_t> lead{0xFF, 0xD8, 0xFF, 0xE1, 0, 2};
    const auto after = [&](const std::vector<uint8_t>& rest) {
        std::vector<uint8_t> bytes = lead;
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    EXPECT_EQ(compose(stream({app0, app1, app13, com})), after(tables));
    // Gaps in the order are allowed: APP1 and APP13 are absent and the COM is still skipped.
    EXPECT_EQ(compose(stream({app0, com})), after(tables));
    // A segment met after its turn is part of the picture and stays: here the APP0 after the COM.
    std::vector<uint8_t> kept = app0;
    kept.insert(kept.end(), tables.begin(), tables.end());
    EXPECT_EQ(compose(stream({com, app0})), after(kept));

    // No SOI at the start, so the stream is refused.
    EXPECT_THROW(compose({0x89, 'P', 'N', 'G'}), ELumoraError);
    // The APP0 claims 0x1000, that is 4096 bytes, in a stream of six, so its end lies outside the
    // data.
    EXPECT_THROW(compose({0xFF, 0xD8, 0xFF, 0xE0, 0x10, 0}), ELumoraError);
}

TEST(ExifWriter, OnlyASourceWithMetadataChangesTheStream) {
    TTempFolder folder;
    const std::vector<uint8_t> exif =
        JpegSegment(0xE1, ExifPayload(CameraTiff(false, "Camera", 4, 640, 480)));
    // The sv suffix keeps the NUL that ends the XMP signature; a plain C string would stop there
    // and lose the packet.
    const std::vector<uint8_t> xmp = JpegSegment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/\0<x/>"sv));
    const std::vector<uint8_t> comment = JpegSegment(0xFE, Bytes("note"sv));
    const std::vector<uint8_t> stream = EncodedPicture();
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Source;
        // Whether the result differs from the encoder's stream. A comment alone does not count as
        // metadata worth carrying, but next to an XMP packet it is carried too.
        bool Carried;
    };
    for (const TCase& c : {
             TCase{"photo.png", JpegWith({exif}), true}, // its bytes are a JPEG's, whatever its name
             TCase{"photo.JPG", JpegWith({exif}), true},
             TCase{"photo.jpe", JpegWith({exif}), true},
             TCase{"photo.JFIF", JpegWith({exif}), true},
             TCase{"comment-only.jpg", JpegWith({comment}), false},
             TCase{"plain.jpg", JpegWith({JpegSegment(0xE0, Bytes("JFIF"sv))}), false},
             TCase{"xmp.jpg", JpegWith({xmp, comment}), true},
             TCase{"not-a-jpeg.jpg", Bytes("GIF89a"sv), false},
         }) {
        const std::vector<uint8_t> written =
            AddSourceMetadata(folder.Write(c.Name, c.Source), stream, 80, 60).Bytes;
        EXPECT_EQ(written != stream, c.Carried) << c.Name;
    }
    // This file was never written. An unreadable source must give back the stream unchanged and
    // not throw.
    EXPECT_EQ(AddSourceMetadata(folder / "missing.jpg", stream, 80, 60).Bytes, stream);

    // Without EXIF the encoder's JFIF segment stays first; the XMP packet and the comment follow it.
    const std::vector<uint8_t> written = AddSourceMetadata(folder / "xmp.jpg", stream, 80, 60).Bytes;
    EXPECT_EQ(Markers(written).at(0), 0xE0);
    // Taking the known tail, the packet and the comment off the total leaves the length of SOI
    // plus JFIF, which is where the packet must begin.
    const size_t afterJfif = written.size() - PictureAfterJfif(stream).size() - xmp.size() - comment.size();
    EXPECT_TRUE(std::equal(xmp.begin(), xmp.end(), written.begin() + long(afterJfif)));
    EXPECT_TRUE(EndsWith(written, Joined({comment, PictureAfterJfif(stream)})));
}

TEST(ExifWriter, ExifToolReadsTheNewSoftwareAndSizeInTheEntrysOwnTypeAndByteOrder) {
    if (!HaveTool("exiftool")) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    TTempFolder folder;
    for (const bool bigEndian : {false, true})
        for (const uint16_t type : {uint16_t(3), uint16_t(4)}) {
            const std::string label = std::string(bigEndian ? "MM" : "II") + (type == 3 ? " SHORT" : " LONG");
            // The text has 14 characters, 15 bytes with its NUL, the size the Software entry is
            // expected to have in the result.
            const std::vector<uint8_t> source = JpegWith(
                {JpegSegment(0xE0, Bytes("JFIF"sv)),
                 JpegSegment(0xE1, ExifPayload(CameraTiff(bigEndian, "Camera model 7", type, 4000, 3000)))});
            const std::string out = folder / "out.jpg";
            WriteFileReplacing(out, AddSourceMetadata(folder.Write("source.jpg", source), EncodedPicture(),
                                                      kNewWidth, kNewHeight)
                                        .Bytes);

            const QJsonObject tags = ExifToolTags(out);
            EXPECT_EQ(tags["IFD0:Software"].toString(), "Lumora") << label;
            EXPECT_EQ(tags["File:ExifByteOrder"].toString(), bigEndian ? "MM" : "II") << label;
            EXPECT_EQ(tags["ExifIFD:ExifImageWidth"].toInt(), kNewWidth) << label;
            EXPECT_EQ(tags["ExifIFD:ExifImageHeight"].toInt(), kNewHeight) << label;
            // The JSON gives values only; the verbose dump also shows the type and byte count of
            // each entry.
            const std::string verbose = CommandOutput("exiftool -v2 '" + out + "'");
            const std::string entry =
                type == 3 ? "Tag 0xa002 (2 bytes, int16u[1])" : "Tag 0xa002 (4 bytes, int32u[1])";
            EXPECT_NE(verbose.find(entry), std::string::npos) << label << "\n" << verbose;
            // "Lumora" with its NUL needs 7 bytes, yet the entry must still count 15, while the
            // value read back is just the name.
            EXPECT_NE(verbose.find("Tag 0x0131 (15 bytes, string[15])"), std::string::npos) << label;
            EXPECT_EQ(verbose.find("JFIF"), std::string::npos) << label << ": no JFIF segment on this path";
        }
}

TEST(ExifWriter, SampleCameraFilesAreCarriedOverAsExifToolAndDjpegSeeThem) {
    if (!HaveTool("exiftool") || !HaveTool("djpeg"))
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) or djpeg (libjpeg-turbo-progs) is not installed";
    struct TSample {
        const char* File;
        std::vector<uint8_t> Markers; // of the written file, up to its tables
        const char* ByteOrder;        // "" when the source has no EXIF block
        const char* Software;         // "" when the source has none
        int ExifWidth, ExifHeight;    // 0 when absent from the written EXIF block
        const char* Carried;          // one more tag that must read the same in the source and the result
    };
    const std::vector<TSample> samples = {
        {"exif-org_sanyo-vpcsx550.jpg",
         {0xE1, 0xFE, 0xDB},
         "II",
         "Lumora",
         kNewWidth,
         kNewHeight,
         "File:Comment"},
        {"exif-org_sony-d700.jpg", {0xE1, 0xDB}, "MM", "", kNewWidth, kNewHeight, "IFD1:ImageWidth"},
        {"hdr_canon_hdr_YES.jpg",
         {0xE1, 0xE1, 0xED, 0xDB},
         "II",
         "",
         kNewWidth,
         kNewHeight,
         "IPTC:ApplicationRecordVersion"},
        {"orientation_landscape_2.jpg",
         {0xE1, 0xE2, 0xDB},
         "MM",
         "",
         kNewWidth,
         kNewHeight,
         "IFD0:XResolution"},
        {"invalid_image00971.jpg", {0xE0, 0xE1, 0xDB}, "", "", 0, 0, "XMP-xmp:CreatorTool"},
        {"tests_32-lens_data.jpeg", {0xE1, 0xE1, 0xDB}, "MM", "Lumora", 0, 0, "ExifIFD:ExifImageWidth"},
        {"gps_DSCN0012.jpg", {0xE1, 0xE1, 0xDB}, "II", "Lumora", kNewWidth, kNewHeight, "GPS:GPSLatitude"},
    };
    TTempFolder folder;
    for (const TSample& s : samples) {
        const std::string source = std::string(LUMORA_SAMPLES_DIR) + "/" + s.File;
        const std::string out = folder / (std::string("out-") + s.File);
        WriteFileReplacing(out, AddSourceMetadata(source, EncodedPicture(), kNewWidth, kNewHeight).Bytes);

        const std::vector<uint8_t> written = ReadAll(out);
        const std::vector<uint8_t> markers = Markers(written);
        // Compares only as many markers as the sample lists, since more tables and the frame
        // header follow the first DQT.
        EXPECT_EQ(std::vector<uint8_t>(markers.begin(), markers.begin() + long(s.Markers.size())), s.Markers)
            << s.File;
        // djpeg has to decode the file, so this also fails when the joined segments damage the
        // picture's structure.
        EXPECT_EQ(DecodedSize(out), std::to_string(kNewWidth) + " " + std::to_string(kNewHeight)) << s.File;

        const QJsonObject before = ExifToolTags(source), after = ExifToolTags(out);
        EXPECT_TRUE(after["ExifTool:Error"].isUndefined()) << s.File;
        EXPECT_EQ(after["File:ExifByteOrder"].toString().toStdString(), s.ByteOrder) << s.File;
        EXPECT_EQ(after["IFD0:Software"].toString().toStdString(), s.Software) << s.File;
        // A width of 0 skips the comparison with the new size. The lens_data sample uses this and
        // names ExifImageWidth as its carried tag, so there the width must equal the source's.
        if (s.ExifWidth != 0) {
            EXPECT_EQ(after["ExifIFD:ExifImageWidth"].toInt(), s.ExifWidth) << s.File;
            EXPECT_EQ(after["ExifIFD:ExifImageHeight"].toInt(), s.ExifHeight) << s.File;
        }
        // Where the source has an orientation the result must say 1, the upright one, whatever the
        // source said.
        if (!before["IFD0:Orientation"].isUndefined()) {
            EXPECT_EQ(after["IFD0:Orientation"].toInt(), 1) << s.File;
        }
        // Two undefined values compare equal, so without this a misspelt tag or an empty exiftool
        // reading would pass the next check.
        EXPECT_FALSE(before[s.Carried].isUndefined()) << s.File << " " << s.Carried;
        EXPECT_EQ(after[s.Carried], before[s.Carried]) << s.File << " " << s.Carried;
        // The colour profile and the XMP packet reach every result whose source has them.
        for (const char* carried : {"ICC_Profile:ProfileDescription", "XMP-x:XMPToolkit"})
            EXPECT_EQ(after[carried], before[carried]) << s.File << " " << carried;
        // The JFIF segment is present exactly when the source has no EXIF block.
        EXPECT_EQ(after["JFIF:JFIFVersion"].isUndefined(), std::string(s.ByteOrder) != "") << s.File;
    }
}
