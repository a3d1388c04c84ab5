/*
 * Checks which metadata segments ReadExifSegments keeps from a JPEG, given either as bytes in
 * memory or as a file path, and which paths HasJpegExtension accepts. The constants are complete
 * segments, marker included; JpegWith joins them into a picture, and Kept turns one into the form
 * in which the result should hold it. The table of layouts covers order, duplicates, damage and
 * the limit of twenty counted segments. The tests after it cover XMP and profile chunks, truncated
 * and unreadable files, and two threads reading at once.
 */
#include "pipeline/exif/ExifSegments.h"

#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace lumora;
using namespace lumora::test;
using namespace std::literals;

namespace {

const std::vector<uint8_t> kExif = JpegSegment(0xE1, ExifPayload(CameraTiff(false, "Camera", 3, 640, 480)));
// The sv suffix matters for the literals with NUL bytes inside: a string view keeps its full
// length, while a plain C string would end at the first NUL.
const std::vector<uint8_t> kXmp = JpegSegment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"sv));
const std::vector<uint8_t> kApp0 = JpegSegment(0xE0, Bytes("JFIF\0\1\1\0\0\1\0\1\0\0"sv));
// Without a NUL after the name this is not taken as a profile chunk, so it counts towards the
// twenty. The chunks in KeepsEveryProfileChunkAndTheXmpSegmentsInFileOrder have the NUL and do not
// count.
const std::vector<uint8_t> kApp2 = JpegSegment(0xE2, Bytes("ICC_PROFILE"sv));
const std::vector<uint8_t> kApp6 = JpegSegment(0xE6, Bytes("HDR_GAIN_MAP"sv));
const std::vector<uint8_t> kIptc = JpegSegment(0xED, Bytes("Photoshop 3.0\0first"sv));
const std::vector<uint8_t> kIptc2 = JpegSegment(0xED, Bytes("Photoshop 3.0\0second"sv));
const std::vector<uint8_t> kComment = JpegSegment(0xFE, Bytes("first comment"sv));
const std::vector<uint8_t> kComment2 = JpegSegment(0xFE, Bytes("second comment"sv));
const std::vector<uint8_t> kNone;

// A kept segment is stored without its 0xFF and marker.
std::vector<uint8_t> Kept(const std::vector<uint8_t>& segment) {
    // Only two bytes go, so the kept form still begins with the two length bytes.
    return {segment.begin() + 2, segment.end()};
}

std::vector<std::vector<uint8_t>> Repeated(const std::vector<uint8_t>& segment, int times) {
    return std::vector<std::vector<uint8_t>>(size_t(times), segment);
}

// The first list is taken by value, so appending to it leaves the caller's list unchanged.
std::vector<std::vector<uint8_t>> Then(std::vector<std::vector<uint8_t>> first,
                                       const std::vector<std::vector<uint8_t>>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct TLayoutCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    std::vector<uint8_t> Jpeg;
    std::vector<uint8_t> Exif, Iptc, Comment; // as they must be kept (empty: none)
};

class ExifSegmentLayout : public testing::TestWithParam<TLayoutCase> {};

} // namespace

// Xmp is not compared here: the XMP layouts only show that such an APP1 segment is not mistaken
// for the EXIF block.
TEST_P(ExifSegmentLayout, KeepsTheSegmentsTheResultCarries) {
    const TLayoutCase& c = GetParam();
    const TExifSegments kept = ReadExifSegments(c.Jpeg);
    EXPECT_EQ(kept.Exif, c.Exif);
    EXPECT_EQ(kept.Iptc, c.Iptc);
    EXPECT_EQ(kept.Comment, c.Comment);
}

// Of several segments of a kind, the first EXIF and IPTC win but the last comment does. A length
// below two discards even what was read before it. The limit is tested from both sides: 19 APP2
// segments leave the EXIF block as the twentieth, 20 push it out. In the last case 17 APP2, the
// EXIF block, one more APP2 and the comment make exactly 20, so counting even one of the 30 XMP
// segments would lose the comment.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ExifSegmentLayout,
    testing::Values(
        TLayoutCase{"ExifFirst", JpegWith({kExif}), Kept(kExif), kNone, kNone},
        TLayoutCase{"AllThree", JpegWith({kApp0, kExif, kIptc, kComment}), Kept(kExif), Kept(kIptc),
                    Kept(kComment)},
        // Cameras put colour profiles and gain maps before the EXIF block; it is found wherever it stands.
        TLayoutCase{"PhoneApp0ThreeApp6", JpegWith({kApp0, kApp6, kApp6, kApp6, kExif}), Kept(kExif), kNone,
                    kNone},
        TLayoutCase{"FourApp2First", JpegWith({kApp0, kApp2, kApp2, kApp2, kApp2, kExif}), Kept(kExif), kNone,
                    kNone},
        TLayoutCase{"XmpBeforeExif", JpegWith({kXmp, kExif}), Kept(kExif), kNone, kNone},
        TLayoutCase{"XmpAloneIsNoExif", JpegWith({kApp0, kXmp}), kNone, kNone, kNone},
        TLayoutCase{"FirstExifOfTwo", JpegWith({kExif, JpegSegment(0xE1, ExifPayload({'M', 'M'}))}),
                    Kept(kExif), kNone, kNone},
        TLayoutCase{"LastComment", JpegWith({kComment, kExif, kComment2}), Kept(kExif), kNone,
                    Kept(kComment2)},
        TLayoutCase{"FirstIptc", JpegWith({kIptc, kExif, kIptc2}), Kept(kExif), Kept(kIptc), kNone},
        TLayoutCase{"CommentOnly", JpegWith({kComment}), kNone, kNone, Kept(kComment)},
        TLayoutCase{"FillBytes", JpegWith({{0xFF, 0xFF, 0xFF}, kApp0, {0xFF}, kExif, {0xFF, 0xFF}, kComment}),
                    Kept(kExif), kNone, Kept(kComment)},
        TLayoutCase{"NothingAfterStartOfScan", JpegWith({kApp0}), kNone, kNone, kNone},
        TLayoutCase{"StopsAtEndOfImage", JpegWith({kComment, {0xFF, 0xD9}, kExif}), kNone, kNone,
                    Kept(kComment)},
        TLayoutCase{"NoStartOfImage", {kExif.begin(), kExif.end()}, kNone, kNone, kNone},
        TLayoutCase{"LengthBelowTwoKeepsNothing", JpegWith({kExif, kComment, {0xFF, 0xE2, 0x00, 0x01}}),
                    kNone, kNone, kNone},
        TLayoutCase{"TwentiethSegmentIsRead", JpegWith(Then(Repeated(kApp2, 19), {kExif})), Kept(kExif),
                    kNone, kNone},
        TLayoutCase{"TwentyFirstSegmentIsNot", JpegWith(Then(Repeated(kApp2, 20), {kExif})), kNone, kNone,
                    kNone},
        // Dropped APP1 segments (extended XMP comes in many) do not count towards the twenty.
        TLayoutCase{
            "DroppedApp1DoNotCount",
            JpegWith(Then(Then(Repeated(kApp2, 17), {kExif}), Then(Repeated(kXmp, 30), {kApp2, kComment}))),
            Kept(kExif), kNone, Kept(kComment)}),
    [](const testing::TestParamInfo<TLayoutCase>& layout) { return std::string(layout.param.Name); });

// A large profile comes in many chunks and extended XMP in many segments; none of them counts towards the
// twenty, so the EXIF block and the comment behind them are still found.
TEST(ExifSegments, KeepsEveryProfileChunkAndTheXmpSegmentsInFileOrder) {
    const std::vector<uint8_t> extended =
        JpegSegment(0xE1, Bytes("http://ns.adobe.com/xmp/extension/\0part"sv));
    std::vector<std::vector<uint8_t>> segments = {kApp0};
    // Numbers run down from 30 to 1, so file order is the reverse of chunk order, and a reader
    // that sorted the chunks would fail the checks on the first and last.
    for (uint8_t number = 30; number >= 1; --number)
        segments.push_back(JpegSegment(0xE2, Joined({Bytes("ICC_PROFILE\0"sv), {number, 30}})));
    segments.insert(segments.end(), {kXmp, extended, kExif, extended, kComment});
    const TExifSegments kept = ReadExifSegments(JpegWith(segments));
    EXPECT_EQ(kept.Exif, Kept(kExif));
    EXPECT_EQ(kept.Comment, Kept(kComment));
    EXPECT_EQ(kept.Xmp, Kept(kXmp));
    // The two segments are identical, and both must be kept: repeats are not merged.
    EXPECT_EQ(kept.ExtendedXmp, (std::vector<std::vector<uint8_t>>{Kept(extended), Kept(extended)}));
    // An assertion rather than an expectation, because front() and back() below must not be called
    // on an empty vector.
    ASSERT_EQ(kept.IccChunks.size(), 30u);
    EXPECT_EQ(kept.IccChunks.front(), Kept(segments[1]));
    EXPECT_EQ(kept.IccChunks.back(), Kept(segments[30]));
}

TEST(ExifSegments, ASegmentCutOffByTheEndOfTheFileIsNotKept) {
    // Built by hand so that the file ends inside the EXIF segment, whose length bytes still
    // promise the 10 missing bytes.
    std::vector<uint8_t> jpeg{0xFF, 0xD8};
    jpeg.insert(jpeg.end(), kComment.begin(), kComment.end());
    jpeg.insert(jpeg.end(), kExif.begin(), kExif.end() - 10);
    const TExifSegments kept = ReadExifSegments(jpeg);
    EXPECT_TRUE(kept.Exif.empty());
    // Unlike a length below two, a cut-off segment costs only itself; what came before it stays.
    EXPECT_EQ(kept.Comment, Kept(kComment));
}

TEST(ExifSegments, AFileReadsAsItsBytesEvenWhenTheMetadataLiesFarIn) {
    // Three 64 KiB profile chunks put the EXIF block past the first part of the file that is read.
    const std::vector<uint8_t> bigChunk = JpegSegment(0xE2, std::vector<uint8_t>(65533, 0x5A));
    // With 65533 bytes of payload and two of length, each big chunk has the largest length a
    // segment can declare, 65535. With their markers the three take 196611 bytes ahead of the IPTC
    // segment.
    const std::vector<uint8_t> jpeg = JpegWith({kApp0, bigChunk, bigChunk, bigChunk, kIptc, kExif, kComment});
    TTempFolder folder;
    const TExifSegments fromFile = ReadExifSegments(folder.Write("far.jpg", jpeg));
    EXPECT_EQ(fromFile.Exif, Kept(kExif));
    EXPECT_EQ(fromFile.Iptc, Kept(kIptc));
    EXPECT_EQ(fromFile.Comment, Kept(kComment));
}

TEST(ExifSegments, AFileThatCannotBeReadKeepsNothing) {
    TTempFolder folder;
    const std::string pipe = folder / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // nobody writes to it: reading would wait forever
    // A missing file, a directory, an empty file and a pipe must each give an empty result,
    // without an exception or a wait.
    for (const std::string& path :
         {folder / "missing.jpg", folder.Path(), folder.Write("empty.jpg", {}), pipe}) {
        const TExifSegments kept = ReadExifSegments(path);
        EXPECT_TRUE(kept.Exif.empty() && kept.Iptc.empty() && kept.Comment.empty()) << path;
    }
}

TEST(ExifSegments, TwoThreadsReadTwoFilesAtOnce) {
    const std::vector<uint8_t> first = JpegWith({kApp0, kApp6, kExif, kComment});
    const std::vector<uint8_t> second = JpegWith({kXmp, kIptc});
    TExifSegments a, b;
    // Each thread writes only its own result, and the two files hold different kinds of segments,
    // so state shared between calls could show up as a wrong or missing segment. Only the last
    // pass of each loop is compared.
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i)
            a = ReadExifSegments(first);
    });
    for (int i = 0; i < 2000; ++i)
        b = ReadExifSegments(second);
    // Must come before the checks: until the thread has ended, reading a would race with its
    // writes.
    reader.join();
    EXPECT_EQ(a.Exif, Kept(kExif));
    EXPECT_EQ(a.Comment, Kept(kComment));
    EXPECT_EQ(b.Xmp, Kept(kXmp));
    EXPECT_EQ(b.Iptc, Kept(kIptc));
}

TEST(ExifSegments, OnlyJpegExtensionsInAnyCaseCarryMetadata) {
    for (const char* path : {"a.jpg", "a.JPG", "b.jpeg", "c.JpE", "/x.y/a.jpg"})
        EXPECT_TRUE(HasJpegExtension(path)) << path;
    // The extension must be whole and belong to the file name: a bare "jpg" has no dot, and the
    // one in "/x.jpg/a" belongs to the folder.
    for (const char* path : {"a.png", "a.jpgx", "jpg", "/x.jpg/a", "a.tif"})
        EXPECT_FALSE(HasJpegExtension(path)) << path;
}
