/*
 * Builds small pictures with EXIF, XMP and colour profiles in several formats, runs them through
 * load, build and save, and checks what metadata the JPEG result holds. Processed is the common
 * path: it writes the source bytes under a given name, runs the chain and returns the result's
 * bytes and, if asked, its path. The order of segments is checked on the bytes through Markers and
 * Leading, while tag values come from exiftool reading the saved file. Other tests call the
 * segment functions directly. Without exiftool, tests built on it are skipped and the
 * misnamed-source test leaves out its tag checks.
 */
#include "pipeline/PictureJob.h"
#include "pipeline/ReadPicture.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/exif/xmp/XmpPacket.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/MetadataFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;
using namespace lumora::test;
using namespace std::literals;

namespace {

// The sides differ so that a swapped width and height, or a missing quarter turn, shows in the
// checks.
constexpr int kWidth = 64, kHeight = 48;

bool HaveExifTool() {
    return HaveProgram("exiftool");
}

// exiftool, an independent reader: its tags keyed "Group:Tag" with numbers as numbers.
QJsonObject ExifToolTags(const std::string& path) {
    // -struct also makes exiftool write a list with a single item as an array, which
    // toArray().at(0) on dc:Subject relies on. The path stands in single quotes, so it must not
    // contain one. Output that is not JSON ends as an empty object, in which a looked-up tag is
    // undefined.
    const std::string json = CommandOutput("exiftool -j -n -G1 -a -struct '" + path + "' 2>/dev/null");
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).array().at(0).toObject();
}

std::vector<uint8_t> ExifToolProfile(const std::string& path) {
    // -b gives the raw bytes instead of a summary. The string is only a byte buffer here: it is
    // copied by its iterators, so zero bytes inside a profile do not end it.
    const std::string bytes = CommandOutput("exiftool -b -ICC_Profile '" + path + "' 2>/dev/null");
    return {bytes.begin(), bytes.end()};
}

// The markers of a JPEG file up to its start of scan.
std::vector<uint8_t> Markers(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> markers;
    // Starts behind the two bytes of the start-of-image marker, which has no length. The loop
    // needs four bytes, 0xFF, the marker and a two-byte length, and ends quietly where they are
    // not found.
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        markers.push_back(jpeg[at + 1]);
        // Start of scan is still recorded, but the compressed data behind it is not laid out in
        // segments, so the walk cannot go on.
        if (jpeg[at + 1] == 0xDA) break;
        // The length is big-endian and counts its own two bytes but not the marker's two, hence
        // the 2 added: a length of 0x0010 moves on by 18 bytes.
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

// The count is held to the number of markers there are, so a result with too few gives a shorter
// list and a failed comparison, not a read past the end.
std::vector<uint8_t> Leading(const std::vector<uint8_t>& markers, size_t count) {
    return {markers.begin(), markers.begin() + long(std::min(count, markers.size()))};
}

// Options that leave the pixels as they are.
TJobOptions PixelsKept() {
    // The other options keep the defaults of TJobOptions; the strip tests start from this value
    // and turn on their own switch.
    TJobOptions values;
    values.EnhanceColors = values.Sharpen = false;
    return values;
}

// The whole chain as lumora-batch and the window run it, at the picture's own size.
std::vector<uint8_t> Processed(const TTempFolder& folder, const std::string& name,
                               const std::vector<uint8_t>& file, std::string* written = nullptr,
                               const TJobOptions& values = PixelsKept()) {
    const TFixedJobOptions options(values);
    const std::string source = folder.Write(name, file);
    // Runs from the inside out: load, build, save. SavePicture gets the source's path besides the
    // finished picture, and picks the destination itself, so the path is known only from what it
    // returns.
    const std::string result =
        SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options).Destination;
    if (written) *written = result;
    return ReadAll(result);
}

// Takes from up to but not including to. Nothing is clamped, so both must lie within the bytes and
// from must not be above to.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return {bytes.begin() + long(from), bytes.begin() + long(to)};
}

// Orientation 1 is upright, so this block asks for no turn, and the size it states is that of the
// test picture.
std::vector<uint8_t> Exif() {
    return JpegSegment(0xE1, ExifPayload(OrientedExifTiff(1, kWidth, kHeight)));
}

} // namespace

// Each row is checked three ways: the order of segments, the profile's bytes as exiftool extracts
// them, and the absence of an exiftool warning.
TEST(ColourProfile, ReachesTheResultByteForByteFromEveryFormat) {
    if (!HaveExifTool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const TBitmap32 picture = GradientPicture(kWidth, kHeight);
    const std::vector<uint8_t> small = TestIccProfile(3000);
    // Larger than one segment holds: a Display P3 profile is small, but printers' profiles are not.
    const std::vector<uint8_t> large = TestIccProfile(150000);
    // Pieces of 60000, 60000 and 30000 bytes, each small enough for a segment together with its
    // chunk header.
    const std::vector<uint8_t> split[] = {Slice(large, 0, 60000), Slice(large, 60000, 120000),
                                          Slice(large, 120000, large.size())};
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Source;
        std::vector<uint8_t> Profile;
        std::vector<uint8_t> Markers; // of the result, up to the first that is not carried
    };
    // In the expected markers 0xE0 is the JFIF header, 0xE1 the EXIF segment that stands first
    // instead when the source has EXIF, 0xE2 a profile chunk and 0xDB the first quantisation
    // table. In the PNG row the profile's name is followed by its closing zero and a zero for the
    // compression method; the sv suffix keeps both zeros, where a plain C string would end at the
    // first.
    const TCase cases[] = {
        {"phone.jpg", JpegOf(picture, {Exif(), IccChunkSegment(1, 1, small)}), small, {0xE1, 0xE2, 0xDB}},
        // Chunks in any order are put together by their numbers, then split again as one segment allows.
        {"camera.jpg",
         JpegOf(picture, {IccChunkSegment(3, 3, split[2]), IccChunkSegment(1, 3, split[0]),
                          IccChunkSegment(2, 3, split[1])}),
         large,
         {0xE0, 0xE2, 0xE2, 0xE2, 0xDB}},
        {"screen.png",
         PngOf(picture, {PngChunk("iCCP", Joined({Bytes("P3\0\0"sv), ZlibBytes(large)}))}),
         large,
         {0xE0, 0xE2, 0xE2, 0xE2, 0xDB}},
        {"scan.tif", TiffOf(picture, 1, small), small, {0xE0, 0xE2, 0xDB}},
        {"scan.TIFF", TiffOf(picture, 1, small), small, {0xE0, 0xE2, 0xDB}},
        {"phone.heic", HeifOf(picture, {.Profile = small}), small, {0xE0, 0xE2, 0xDB}},
        {"phone.avif",
         HeifOf(picture, {.Codec = THeifCodec::Av1, .Profile = large}),
         large,
         {0xE0, 0xE2, 0xE2, 0xE2, 0xDB}},
        {"web.webp", WebpOf(picture, {RiffChunk("ICCP", small)}), small, {0xE0, 0xE2, 0xDB}},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        std::string written;
        const std::vector<uint8_t> result = Processed(folder, c.Name, c.Source, &written);
        // Only as many markers as the row lists are compared, so the tables after the first 0xDB
        // do not matter.
        EXPECT_EQ(Leading(Markers(result), c.Markers.size()), c.Markers) << c.Name;
        EXPECT_EQ(ExifToolProfile(written), c.Profile) << c.Name;
        // exiftool reports a structure it cannot make sense of under this key, so its absence
        // shows that the file around the profile is well formed too.
        const QJsonObject tags = ExifToolTags(written);
        EXPECT_TRUE(tags["ExifTool:Warning"].isUndefined())
            << c.Name << ": " << tags["ExifTool:Warning"].toString().toStdString();
    }
}

TEST(ColourProfile, DamagedChunksAreDroppedNotGuessedAt) {
    const std::vector<uint8_t> profile = TestIccProfile(400);
    const std::vector<uint8_t> first = Slice(profile, 0, 200), second = Slice(profile, 200, 400);
    // Drops the 0xFF and the marker byte, because ReassembleIccProfile is given chunks that begin
    // at their length field.
    const auto stored = [](const std::vector<uint8_t>& segment) {
        return std::vector<uint8_t>(segment.begin() + 2, segment.end());
    };
    struct TCase {
        const char* Name;
        std::vector<std::vector<uint8_t>> Chunks;
        // When true, the chunks must give back the full profile; when false, nothing at all, not
        // the part that could be read.
        bool Whole;
    };
    // The arguments are chunk number, count and data, so (1, 2, first) is chunk 1 of 2. The row
    // "cut short" is complete by its numbers yet holds only 200 of the profile's 400 bytes, so
    // counting chunks cannot be enough. The row "not a profile" has the full length but the wrong
    // content.
    const TCase cases[] = {
        {"both, in order", {IccChunkSegment(1, 2, first), IccChunkSegment(2, 2, second)}, true},
        {"both, turned round", {IccChunkSegment(2, 2, second), IccChunkSegment(1, 2, first)}, true},
        {"one missing", {IccChunkSegment(1, 2, first)}, false},
        {"counts disagree", {IccChunkSegment(1, 2, first), IccChunkSegment(2, 3, second)}, false},
        {"one given twice", {IccChunkSegment(1, 2, first), IccChunkSegment(1, 2, first)}, false},
        {"numbered from 0", {IccChunkSegment(0, 2, first), IccChunkSegment(1, 2, second)}, false},
        {"count of 0", {IccChunkSegment(1, 0, profile)}, false},
        {"cut short", {IccChunkSegment(1, 1, first)}, false},
        {"not a profile", {IccChunkSegment(1, 1, std::vector<uint8_t>(400, 'x'))}, false},
    };
    for (const TCase& c : cases) {
        std::vector<std::vector<uint8_t>> chunks;
        for (const auto& segment : c.Chunks)
            chunks.push_back(stored(segment));
        EXPECT_EQ(ReassembleIccProfile(chunks), c.Whole ? profile : std::vector<uint8_t>()) << c.Name;
    }

    // The rest of the metadata is carried all the same.
    TTempFolder folder;
    // Chunk 2 of 2 stands alone here, so the profile has to be left out.
    const std::vector<uint8_t> result =
        Processed(folder, "damaged.jpg",
                  JpegOf(GradientPicture(kWidth, kHeight), {Exif(), IccChunkSegment(2, 2, second)}));
    // EXIF is followed directly by the quantisation table: no 0xE2 was written for the broken
    // profile, and the EXIF did not go with it.
    EXPECT_EQ(Leading(Markers(result), 2), (std::vector<uint8_t>{0xE1, 0xDB}));
}

TEST(ColourProfile, OneTooLargeForTwoHundredAndFiftyFiveSegmentsIsNotWritten) {
    // An ICC chunk states its number and the count in one byte each, so 255 segments are the most
    // there can be. The largest size has to use all of them, and one byte more has to give an
    // empty list, not a shortened profile.
    EXPECT_EQ(IccProfileSegments(TestIccProfile(kMaxIccProfileSize)).size(), 255u);
    EXPECT_TRUE(IccProfileSegments(TestIccProfile(kMaxIccProfileSize + 1)).empty());
}

TEST(Xmp, KeywordsAndRatingsSurviveFromEveryFormatAndTheSizeIsTheResults) {
    if (!HaveExifTool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    // A photo manager's packet that still gives the camera's size.
    const std::string packet = TestXmpPacket("Grandma", 4, 4000, 3000);
    const std::vector<uint8_t> packetBytes = Bytes(packet);
    const TBitmap32 picture = GradientPicture(kWidth, kHeight);
    // Behind the keyword and its closing zero come the compression flag, the compression method,
    // and one zero each to end the empty language tag and the empty translated keyword. Only the
    // flag and the form of the text depend on the argument: 1 with zlib data, 0 with the plain
    // packet.
    const auto textChunk = [&](bool compressed) {
        return PngChunk("iTXt", Joined({Bytes("XML:com.adobe.xmp\0"sv),
                                        {uint8_t(compressed), 0, 0, 0},
                                        compressed ? ZlibBytes(packetBytes) : packetBytes}));
    };
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Source;
    };
    // The two JPEG rows differ in whether an EXIF segment comes before the packet, so that XMP is
    // seen to be carried without EXIF as well.
    const TCase cases[] = {
        {"photo.jpg", JpegOf(picture, {Exif(), XmpApp1Segment(packet)})},
        {"xmp-only.jpg", JpegOf(picture, {XmpApp1Segment(packet)})},
        {"plain.png", PngOf(picture, {textChunk(false)})},
        {"packed.png", PngOf(picture, {textChunk(true)})},
        {"scan.tif", TiffOf(picture, 1, {}, packet)},
        {"phone.heic", HeifOf(picture, {.Xmp = packet})},
        {"web.webp", WebpOf(picture, {RiffChunk("XMP ", packetBytes)})},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        std::string written;
        Processed(folder, c.Name, c.Source, &written);
        const QJsonObject tags = ExifToolTags(written);
        EXPECT_TRUE(tags["ExifTool:Warning"].isUndefined())
            << c.Name << ": " << tags["ExifTool:Warning"].toString().toStdString();
        EXPECT_EQ(tags["XMP-dc:Subject"].toArray().at(0).toString(), "Grandma") << c.Name;
        EXPECT_EQ(tags["XMP-xmp:Rating"].toInt(), 4) << c.Name;
        // The packet came in with 4000 by 3000, so 64 and 48 can only be read here if the size was
        // rewritten on the way; a plain copy fails these four checks.
        EXPECT_EQ(tags["XMP-exif:ExifImageWidth"].toInt(), kWidth) << c.Name; // exif:PixelXDimension
        EXPECT_EQ(tags["XMP-exif:ExifImageHeight"].toInt(), kHeight) << c.Name;
        EXPECT_EQ(tags["XMP-tiff:ImageWidth"].toInt(), kWidth) << c.Name;
        EXPECT_EQ(tags["XMP-tiff:ImageHeight"].toInt(), kHeight) << c.Name;
    }
}

TEST(Xmp, ExtendedSegmentsFollowTheStandardPacketInTheirOrder) {
    // The packet already states the result's size. With other numbers it would have to be
    // rewritten, and the byte search below could not find it.
    const std::string packet = TestXmpPacket("Grandma", 4, kWidth, kHeight);
    // The bodies are only the signature and a word, which is enough to follow their order;
    // exiftool is not asked to read them. A letter follows \0, not an octal digit, so the escape
    // stays a single zero byte.
    const std::vector<uint8_t> part1 = JpegSegment(0xE1, Bytes("http://ns.adobe.com/xmp/extension/\0one"sv));
    const std::vector<uint8_t> part2 = JpegSegment(0xE1, Bytes("http://ns.adobe.com/xmp/extension/\0two"sv));
    const std::vector<uint8_t> standard = XmpApp1Segment(packet);
    TTempFolder folder;
    const std::vector<uint8_t> result =
        Processed(folder, "long-caption.jpg",
                  JpegOf(GradientPicture(kWidth, kHeight), {Exif(), part1, standard, part2}));
    const std::vector<uint8_t> expected = Joined({standard, part1, part2});
    // The three segments must stand directly behind one another. In the source the first extended
    // part came before the standard packet, so copying the segments in their old order would fail.
    EXPECT_NE(std::search(result.begin(), result.end(), expected.begin(), expected.end()), result.end());
    // Four times 0xE1: EXIF, the standard packet and the two extended parts.
    EXPECT_EQ(Leading(Markers(result), 5), (std::vector<uint8_t>{0xE1, 0xE1, 0xE1, 0xE1, 0xDB}));
}

// A description larger than one segment holds, as phones and photo managers put into HEIC, PNG, WebP and
// TIFF files, reaches the result whole as extended XMP, and exiftool reads every property back.
TEST(Xmp, APacketTooLargeForOneSegmentReachesTheResultWholeAsExtendedXmp) {
    if (!HaveExifTool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    // exiftool reads at most 1000 items of a list.
    const std::string packet = LargeXmpPacket(900, 35000, 45000);
    const std::vector<uint8_t> packetBytes = Bytes(packet);
    const TBitmap32 picture = GradientPicture(kWidth, kHeight);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"phone.heic", HeifOf(picture, {.Xmp = packet})},
        {"packed.png",
         PngOf(picture,
               {PngChunk("iTXt",
                         Joined({Bytes("XML:com.adobe.xmp\0"sv), {1, 0, 0, 0}, ZlibBytes(packetBytes)}))})},
        {"web.webp", WebpOf(picture, {RiffChunk("XMP ", packetBytes)})},
        {"scan.tif", TiffOf(picture, 1, {}, packet)},
    };
    TTempFolder folder;
    for (const auto& [name, source] : cases) {
        std::string written;
        const std::vector<uint8_t> result = Processed(folder, name, source, &written);
        // One standard packet and one extended segment. As 80000 characters are more than either
        // can hold, the two long texts cannot both be in the same one.
        EXPECT_EQ(Leading(Markers(result), 4), (std::vector<uint8_t>{0xE0, 0xE1, 0xE1, 0xDB})) << name;
        const QJsonObject tags = ExifToolTags(written);
        EXPECT_TRUE(tags["ExifTool:Warning"].isUndefined())
            << name << ": " << tags["ExifTool:Warning"].toString().toStdString();
        const QJsonArray subject = tags["XMP-dc:Subject"].toArray();
        // Ends the test when the count is wrong, since the checks on the other properties would
        // only repeat that the packet was not put together again.
        ASSERT_EQ(subject.size(), 900) << name;
        // Items count from 0, so 899 is the last of the 900 keywords and shows that the end of the
        // list came through.
        EXPECT_EQ(subject.at(899).toString(), "keyword899") << name;
        EXPECT_EQ(tags["XMP-dc:Description"].toString(), QString(35000, u'c')) << name;
        EXPECT_EQ(tags["XMP-photoshop:Instructions"].toString(), QString(45000, u'i')) << name;
        EXPECT_EQ(tags["XMP-photoshop:Headline"].toString(), "Eiffel") << name;
        EXPECT_EQ(tags["XMP-xmp:Rating"].toInt(), 4) << name;
        EXPECT_EQ(tags["XMP-exif:ExifImageWidth"].toInt(), kWidth) << name;
        EXPECT_EQ(tags["XMP-tiff:ImageWidth"].toInt(), kWidth) << name;
    }
}

TEST(Xmp, APacketTooLargeForOneSegmentGivesUpItsPaddingFirst) {
    const std::string body =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + std::string(60000, 'k') + "</x:xmpmeta>";
    // The body of a little over 60000 characters fits a segment, while the 10000 blanks push the
    // packet past the 65533 bytes that one can hold. Giving up the blanks is therefore enough.
    const std::string padded = body + std::string(10000, ' ') + "<?xpacket end=\"w\"?>";
    const std::vector<uint8_t> segment = XmpSegment(padded);
    ASSERT_FALSE(segment.empty());
    // Skips two leading bytes and the 29 bytes of the XMP signature, its closing zero included.
    // What is left must be the packet without its blanks but with its end marker.
    EXPECT_EQ(std::string(segment.begin() + 2 + 29, segment.end()), body + "<?xpacket end=\"w\"?>");
    EXPECT_EQ(XmpSegment(padded.substr(0, 1000)).size(), 2 + 29 + 1000u)
        << "a packet that fits keeps its padding";
    // There is no padding to give up in 70000 letters, so the answer is empty and not a cut
    // packet.
    EXPECT_TRUE(XmpSegment(std::string(70000, 'k')).empty());
}

namespace {

// A phone's photo as exiftool writes it (EXIF in big-endian order): camera, date and place in EXIF and
// XMP, a keyword, a rating, a colour profile, IPTC and a comment. Empty when exiftool fails.
std::string PhoneFixture(const TTempFolder& folder, const std::string& name) {
    const std::string path = folder.Write(name, JpegOf(GradientPicture(kWidth, kHeight), {}));
    // Written before the command runs, because -ICC_Profile<= makes exiftool read the value from
    // this file.
    const std::string profile = folder.Write("profile.icc", TestIccProfile(600));
    // The single quotes keep blanks and the < sign from the shell. The stated size, 64 by 48, is
    // that of the picture, and -overwrite_original changes the file in place without leaving a
    // backup beside it.
    const std::string command =
        "exiftool -q -overwrite_original -Make=Phone -Model=Test '-DateTimeOriginal=2024:05:01 12:00:00' "
        "-ExifImageWidth=64 -ExifImageHeight=48 -GPSLatitude=48.8584 -GPSLatitudeRef=N "
        "-GPSLongitude=2.2945 -GPSLongitudeRef=E -GPSAltitude=35 -XMP-exif:GPSLatitude=48.8584 "
        "-XMP-exif:GPSLongitude=2.2945 -XMP-photoshop:City=Paris -XMP-photoshop:Country=France "
        "'-XMP-iptcCore:Location=Champ de Mars' -XMP-iptcExt:LocationShownCity=Paris "
        "-XMP-dc:Subject=Grandma -XMP-xmp:Rating=4 -IPTC:Keywords=Grandma -Comment=Holiday "
        "'-ICC_Profile<=" +
        profile + "' '" + path + "'";
    // A failed command gives an empty path, which SetUp turns into a failure before a test body
    // uses it.
    return std::system(command.c_str()) == 0 ? path : std::string();
}

QJsonObject ValidatedTags(const std::string& path) {
    // -validate adds the tag ExifTool:Validate, which reads OK when exiftool finds nothing to
    // complain of. Naming a tag limits the output to it, so -All asks for the others as well.
    // Without -n and -struct the values are in printed form and not interchangeable with those of
    // ExifToolTags.
    const std::string json = CommandOutput("exiftool -j -G1 -a -All -validate '" + path + "' 2>/dev/null");
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).array().at(0).toObject();
}

// The strip options over the phone's photo, read back with exiftool.
class StripOptions : public ::testing::Test {
  protected:
    // googletest does not run the test body after a skip or a fatal failure here, so the bodies
    // can count on exiftool and on FPhone being a written file.
    void SetUp() override {
        if (!HaveExifTool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
        FPhone = PhoneFixture(FFolder, "phone.jpg");
        ASSERT_FALSE(FPhone.empty());
    }

    TTempFolder FFolder;
    std::string FPhone;
};

} // namespace

TEST_F(StripOptions, GpsTakesThePlaceOutOfExifAndXmpAndLeavesTheRestValid) {
    TJobOptions values = PixelsKept();
    values.StripGps = true;
    // A camera's photo in little-endian order, with a maker note; and the phone's.
    for (const std::string& source : {std::string(LUMORA_SAMPLES_DIR "/gps_DSCN0012.jpg"), FPhone}) {
        const QJsonObject before = ValidatedTags(source);
        // Without a place in the source, finding none in the result would prove nothing.
        ASSERT_TRUE(before.contains("GPS:GPSLatitude")) << source;
        std::string written;
        // Both photos are copied into the temporary folder as source.jpg, so the result is written
        // there and not beside the samples, and the second round replaces the result of the first.
        Processed(FFolder, "source.jpg", ReadAll(source), &written, values);
        const QJsonObject after = ValidatedTags(written);
        // The key is searched with its group, as in "GPS:GPSLatitude", so a tag left in the GPS
        // group fails whatever its own name is.
        for (const QString& key : after.keys())
            EXPECT_FALSE(key.contains("GPS") || key.contains("City") || key.contains("Country") ||
                         key.contains("Location"))
                << source << ": " << key.toStdString();
        // Compared with the source, not with fixed values, as the two photos differ. A tag that a
        // photo does not have must not appear in its result either, since both sides are undefined
        // then.
        for (const char* kept : {"IFD0:Make", "IFD0:Model", "ExifIFD:DateTimeOriginal", "XMP-dc:Subject",
                                 "XMP-xmp:Rating", "IPTC:Keywords", "File:Comment"})
            EXPECT_EQ(after[kept], before[kept]) << source << ": " << kept;
        // Taking entries out of a directory must leave the remaining ones readable, maker note
        // included.
        EXPECT_EQ(after["ExifTool:Validate"].toString(), "OK") << source;
    }
    // The phone's result, written last, keeps its colour profile.
    EXPECT_EQ(ExifToolProfile(FFolder / "source-lumora.jpg"), TestIccProfile(600));
}

TEST_F(StripOptions, MetadataWritesWhatASourceWithoutAnyGives) {
    TJobOptions values = PixelsKept();
    values.StripMetadata = true;
    values.StripGps = true; // given both, nothing is carried
    std::string written;
    const std::vector<uint8_t> stripped = Processed(FFolder, "phone.jpg", ReadAll(FPhone), &written, values);
    // The phone's photo was made from the same gradient, and exiftool adds tags without encoding
    // the picture again. The two results can therefore be equal to the last byte once nothing is
    // carried.
    const std::vector<uint8_t> plain =
        Processed(FFolder, "plain.jpg", JpegOf(GradientPicture(kWidth, kHeight), {}));
    EXPECT_EQ(stripped, plain);
    // The JFIF header is followed at once by the first table, with no metadata segment between
    // them.
    EXPECT_EQ(Leading(Markers(stripped), 2), (std::vector<uint8_t>{0xE0, 0xDB}));
    EXPECT_EQ(ValidatedTags(written)["ExifTool:Validate"].toString(), "OK");
}

namespace {

// A drone's EXIF block (little-endian) with two GPS directories that are not linked from IFD0: one from
// the EXIF directory (the latitude), one from IFD1 (the longitude).
std::vector<uint8_t> DroneExifTiff() {
    // The first four are TIFF field types; 0x8825 is the tag that points to a GPS directory.
    constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kGps = 0x8825;
    TTiffBuilder tiff(false, 0x100);
    // A directory takes 2 bytes, 12 for each entry and 4 for the link to the next, so 30 with two
    // entries. The one at 0x40 ends at 0x5E, just before the next at 0x60, and a third entry would
    // run into it. The last argument here, 0x60, links IFD0 to IFD1, and tag 0x8769 leads to the
    // EXIF directory at 0x40.
    tiff.Directory(8, {{0x010F, kAscii, 6, 0xF0}, {0x8769, kLong, 1, 0x40}}, 0x60)
        .Directory(0x40, {{kGps, kLong, 1, 0x80}, {0xA001, kShort, 1, 1}})
        .Directory(0x60, {{0x0103, kShort, 1, 6}, {kGps, kLong, 1, 0xB0}})
        .Directory(0x80, {{0x0001, kAscii, 2, 'N'}, {0x0002, kRational, 3, 0xD0}})
        .Directory(0xB0, {{0x0003, kAscii, 2, 'E'}, {0x0004, kRational, 3, 0xD0}})
        .Text(0xF0, "Drone");
    // 22 deg 32' 31", each over 1, for both coordinates.
    std::vector<uint8_t> bytes = tiff.Bytes();
    // A rational is a 32-bit numerator followed by a 32-bit denominator. In little-endian order
    // the low byte comes first, so setting one byte of each is enough: 22 at 0xD0 and 1 at 0xD4
    // make 22/1. Both GPS directories point to 0xD0 and share these values.
    for (const auto& [at, value] : {std::pair{0xD0, 22}, {0xD8, 32}, {0xE0, 31}}) {
        bytes[size_t(at)] = uint8_t(value);
        bytes[size_t(at) + 4] = 1;
    }
    return bytes;
}

// An XMP packet as a drone writes its position, with an element whose end tag has a blank before ">";
// the attributes given go on its description.
std::string DroneXmpPacket(const std::string& attributes = {}) {
    // The attributes are pasted directly behind xmp:Rating, so they must begin with a blank. The
    // end tag with a blank is valid XML that a plain search for the usual spelling misses. The two
    // altitudes tell of the place without GPS in their names, whereas the gimbal angle and the
    // rating have to survive.
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\""
           " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
           " drone-dji:AbsoluteAltitude=\"+112.45\" drone-dji:RelativeAltitude=\"+50.10\""
           " drone-dji:GpsLatitude=\"22.5421\" drone-dji:GpsLongitude=\"113.9577\""
           " drone-dji:GimbalYawDegree=\"-90.0\" xmp:Rating=\"4\"" +
           attributes +
           "><exif:GPSAltitude>35/1</exif:GPSAltitude ></rdf:Description></rdf:RDF></x:xmpmeta>"
           "<?xpacket end=\"w\"?>";
}

} // namespace

TEST(StripGps, LeavesNoPlaceBehindFromEveryFormatAndKeepsTheRest) {
    if (!HaveExifTool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const std::string packet = DroneXmpPacket();
    // A photo manager's long description goes on in extended XMP, with a place of its own.
    const std::string extension =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
        " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" exif:GPSDestLatitude=\"48,51.5N\""
        " photoshop:Headline=\"Eiffel\"/></rdf:RDF></x:xmpmeta>";
    // Extended parts are tied to their main packet by this digest of the whole extension, which
    // the packet repeats in xmpNote:HasExtendedXMP. Taking a place out of the extension changes
    // its text and with it the digest.
    const std::string guid = Md5Hex(extension);
    const std::vector<std::vector<uint8_t>> parts = ExtendedXmpParts(extension, guid, 100);
    const std::vector<uint8_t> packetBytes = Bytes(packet);
    const std::vector<uint8_t> exif = DroneExifTiff();
    const TBitmap32 picture = GradientPicture(kWidth, kHeight);
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Source;
        // Stays empty for sources without extended XMP; a tag that is not in the result reads as
        // an empty string too, so one comparison serves all rows.
        std::string Headline = {}; // from extended XMP
    };
    const std::vector<uint8_t> exifSegment = JpegSegment(0xE1, ExifPayload(exif));
    // Only the JPEG segment wraps the EXIF block with ExifPayload; the other formats get the bare
    // TIFF bytes. In the first row parts[1] comes before parts[0], so the extension cannot be
    // joined by position in the file.
    const TCase cases[] = {
        {"long-caption.jpg",
         JpegOf(picture, {exifSegment,
                          XmpApp1Segment(DroneXmpPacket(" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
                                                        " xmpNote:HasExtendedXMP=\"" +
                                                        guid + "\"")),
                          parts[1], parts[0]}),
         "Eiffel"},
        {"drone.jpg", JpegOf(picture, {exifSegment, XmpApp1Segment(packet)})},
        {"drone.heic", HeifOf(picture, {.ExifTiff = exif, .Xmp = packet})},
        {"drone.webp", WebpOf(picture, {RiffChunk("EXIF", exif), RiffChunk("XMP ", packetBytes)})},
        {"drone.png",
         PngOf(picture, {PngChunk("eXIf", exif),
                         PngChunk("iTXt", Joined({Bytes("XML:com.adobe.xmp\0\0\0\0\0"sv), packetBytes}))})},
    };
    // Ends with an open single quote, which the callers close behind the path. The patterns go by
    // tag name, so altitudes from the drone's own namespace are listed along with the GPS tags.
    const std::string locationTags = " -a -G1 -s '-*gps*' '-*latitude*' '-*longitude*' '-*altitude*' '";
    TJobOptions values = PixelsKept();
    values.StripGps = true;
    TTempFolder folder;
    for (const TCase& c : cases) {
        const std::string source = folder.Write(c.Name, c.Source);
        const std::string before = CommandOutput("exiftool" + locationTags + source + "' 2>&1");
        for (const char* tag : {"GPSPosition", "AbsoluteAltitude", "GPSAltitude"})
            ASSERT_NE(before.find(tag), std::string::npos) << c.Name << " has no " << tag << ":\n" << before;
        // In the row with extended XMP, exiftool must have joined the parts and seen the place in
        // them, or its absence later would mean nothing.
        ASSERT_TRUE(c.Headline.empty() || before.find("GPSDestLatitude") != std::string::npos) << before;
        // The packet has neither reference. They stand only in the EXIF block, one in each GPS
        // directory, so finding both shows that exiftool reaches the two unusual places.
        for (const char* tag : {"GPSLatitudeRef", "GPSLongitudeRef"})
            ASSERT_NE(before.find(tag), std::string::npos) << c.Name << " has no " << tag << ":\n" << before;

        std::string written;
        Processed(folder, c.Name, c.Source, &written, values);
        // Standard error is included, so a warning or a file that cannot be opened fails this
        // check as surely as a place left behind.
        EXPECT_EQ(CommandOutput("exiftool" + locationTags + written + "' 2>&1"), "") << c.Name;
        const QJsonObject after = ValidatedTags(written);
        EXPECT_EQ(after["XMP-xmp:Rating"].toInt(), 4) << c.Name;
        EXPECT_EQ(after["XMP-drone-dji:GimbalYawDegree"].toDouble(), -90.0) << c.Name;
        EXPECT_EQ(after["XMP-photoshop:Headline"].toString().toStdString(), c.Headline) << c.Name;
        EXPECT_EQ(after["IFD0:Make"].toString(), "Drone") << c.Name;
        // The block is small, so it lacks tags a camera must write; it has no fault beyond that.
        const QStringList warnings =
            QString::fromStdString(
                CommandOutput("exiftool -api validate=1 -a -s3 -warning '" + written + "'"))
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& warning : warnings)
            EXPECT_TRUE(warning.startsWith("Missing required")) << c.Name << ": " << warning.toStdString();
    }
}

// Replace mode and careless renaming leave files whose name says another format than their bytes. A photo
// stored sideways with its EXIF, profile and XMP comes out the same, byte for byte, under any name its
// loader accepts: turned upright and with everything carried, as under its own name.
TEST(MisnamedSource, IsTurnedAndCarriedAsTheFormatItsBytesAre) {
    // Stored 48 wide and 64 high; orientation 6 asks for a quarter turn, which gives 64 by 48.
    const TBitmap32 sideways = GradientPicture(kHeight, kWidth);
    const std::vector<uint8_t> exif = OrientedExifTiff(6, kHeight, kWidth);
    const std::vector<uint8_t> profile = TestIccProfile(3000);
    const std::string packet = TestXmpPacket("Sideways", 3, kHeight, kWidth);
    const std::vector<uint8_t> xmpText =
        PngChunk("iTXt", Joined({Bytes("XML:com.adobe.xmp\0\0\0\0\0"sv), Bytes(packet)}));
    struct TCase {
        std::vector<uint8_t> Source;
        std::string OwnName;
        std::vector<std::string> OtherNames;
        bool CarriesExif = true; // TIFF gives its orientation only
    };
    // The HEIC row gives orientation 6 twice, as HeifOf's own setting and inside its EXIF. One
    // quarter turn makes the result 64 by 48, while two would give 48 by 64 again and fail the
    // size checks.
    const TCase cases[] = {
        {JpegOf(sideways, {JpegSegment(0xE1, ExifPayload(exif)), IccChunkSegment(1, 1, profile),
                           XmpApp1Segment(packet), JpegSegment(0xFE, Bytes("kept"))}),
         "photo.jpg",
         {"photo.png", "photo.heic", "photo.avif", "photo.tif", "photo.TIF", "photo.webp", "photo.bmp",
          "photo.gif", "photo.JPEG"}},
        {PngOf(sideways, {PngChunk("eXIf", exif),
                          PngChunk("iCCP", Joined({Bytes("P3\0\0"sv), ZlibBytes(profile)})), xmpText}),
         "screen.png",
         {"screen.jpg", "screen.JPE", "screen.heic"}},
        {HeifOf(sideways, {.Orientation = 6, .ExifTiff = exif, .Profile = profile, .Xmp = packet}),
         "phone.heic",
         {"phone.jpg", "phone.png"}},
        {WebpOf(sideways,
                {RiffChunk("ICCP", profile), RiffChunk("EXIF", exif), RiffChunk("XMP ", Bytes(packet))}),
         "web.webp",
         {"web.jpg"}},
        {TiffOf(sideways, 6, profile, packet), "scan.TIF", {"scan.jpg"}, false},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        std::string written;
        // The result under the source's own name is the measure for the others. It is checked in
        // full here, so that comparing bytes is enough for the remaining names.
        const std::vector<uint8_t> expected = Processed(folder, c.OwnName, c.Source, &written);
        const TBitmap32 result = ReadPicture(written, {});
        EXPECT_EQ(result.Width(), kWidth) << c.OwnName << " is turned upright";
        EXPECT_EQ(result.Height(), kHeight) << c.OwnName;
        // Only the tag checks need exiftool; without it the size and the byte comparisons still
        // run.
        if (HaveExifTool()) {
            const QJsonObject tags = ExifToolTags(written);
            EXPECT_EQ(ExifToolProfile(written), profile) << c.OwnName;
            EXPECT_EQ(tags["XMP-dc:Subject"].toArray().at(0).toString(), "Sideways") << c.OwnName;
            EXPECT_EQ(tags["XMP-tiff:ImageWidth"].toInt(), kWidth) << c.OwnName;
            if (c.CarriesExif) {
                // The pixels have already been turned, so a 6 left in the tag would make a viewer
                // turn them once more.
                EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 1) << c.OwnName;
                EXPECT_EQ(tags["ExifIFD:ExifImageWidth"].toInt(), kWidth) << c.OwnName;
            }
        }
        for (const std::string& name : c.OtherNames)
            EXPECT_EQ(Processed(folder, name, c.Source), expected) << c.OwnName << " named " << name;
    }
}
