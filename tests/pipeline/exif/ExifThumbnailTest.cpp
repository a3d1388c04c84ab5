#include "pipeline/exif/ExifThumbnail.h"

#include "pipeline/PictureJob.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/exif/JpegMarkers.h"
#include "pipeline/formats/jpeg/JpegDecoder.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/MetadataFixtures.h"
#include "tests/pipeline/OrientedCells.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4;
constexpr uint32_t kThumbnailDirectory = 0x30;
constexpr uint32_t kGpsDirectory = 0x90;
constexpr size_t kGpsDirectorySize = 2 + 12 + 4;
constexpr size_t kThumbnailAt = 0xC0;
constexpr size_t kSegmentTiff = 2 + 6;                       // the length bytes and "Exif", NUL, NUL
constexpr size_t kLinkToThumbnailDirectory = 8 + 2 + 2 * 12; // after IFD0's two entries

// A thumbnail as a camera stores it: a small JPEG in 4:2:0 blocks of 16 x 16 pixels, at a quality below the
// one a thumbnail encoded anew gets, so that its quantisation tables tell a lossless turn from the other.
std::vector<uint8_t> ThumbnailJpeg(const TBitmap32& picture) {
    return EncodeWithQt(QImageOf(picture, QImage::Format_RGB32), "jpg",
                        [](QImageWriter& writer) { writer.setQuality(50); });
}

struct TThumbnailBlock {
    uint16_t Orientation = 1;
    std::vector<uint8_t> Thumbnail{};
    uint16_t Width = 0, Height = 0; // IFD1's ImageWidth and ImageLength
    bool BigEndian = false;
    size_t Gap = 0;              // bytes between IFD1 and the thumbnail
    std::string After{};         // IFD0's Artist, stored after the thumbnail when not empty
    uint32_t DeclaredLength = 0; // IFD1's thumbnail length when not the thumbnail's own
    bool GpsInThumbnailDirectory = false;
};

// An EXIF block as a camera writes it: IFD0 with the Orientation and an Artist, IFD1 with the thumbnail's
// ImageWidth, ImageLength, Compression, Orientation, offset and length (and a link to a GPS directory when
// asked), then the thumbnail at the end.
std::vector<uint8_t> ThumbnailTiff(const TThumbnailBlock& block) {
    const size_t thumbnailAt = kThumbnailAt + block.Gap;
    const size_t afterAt = thumbnailAt + block.Thumbnail.size();
    const uint32_t length = block.DeclaredLength ? block.DeclaredLength : uint32_t(block.Thumbnail.size());
    TTiffBuilder tiff(block.BigEndian, afterAt + block.After.size() + 1);
    tiff.Directory(8,
                   {{0x0112, kShort, 1, block.Orientation},
                    {0x013B, kAscii, uint32_t(block.After.size() + 1), uint32_t(afterAt)}},
                   kThumbnailDirectory)
        .Text(afterAt, block.After);
    std::vector<TTiffBuilder::TEntry> thumbnailEntries = {{0x0100, kShort, 1, block.Width},
                                                          {0x0101, kShort, 1, block.Height},
                                                          {0x0103, kShort, 1, 6},
                                                          {0x0112, kShort, 1, block.Orientation},
                                                          {0x0201, kLong, 1, uint32_t(thumbnailAt)},
                                                          {0x0202, kLong, 1, length}};
    if (block.GpsInThumbnailDirectory) {
        thumbnailEntries.push_back({0x8825, kLong, 1, kGpsDirectory});
        tiff.Directory(kGpsDirectory, {{0x0001, kAscii, 2, 'N'}}); // GPSLatitudeRef
    }
    tiff.Directory(kThumbnailDirectory, thumbnailEntries);
    std::vector<uint8_t> bytes = tiff.Bytes();
    std::copy(block.Thumbnail.begin(), block.Thumbnail.end(), bytes.begin() + long(thumbnailAt));
    return bytes;
}

// The EXIF segment as the source's metadata keeps it: the length bytes, then the payload.
std::vector<uint8_t> StoredExif(const std::vector<uint8_t>& tiff) {
    const std::vector<uint8_t> segment = JpegSegment(kApp1, ExifPayload(tiff));
    return {segment.begin() + 2, segment.end()};
}

// exiftool's reading of a file, tags keyed "Group:Tag", numbers as numbers, binary values in base64.
QJsonObject ExifToolTags(const std::string& path) {
    const std::string json = CommandOutput("exiftool -j -n -b -G1 -a '" + path + "' 2>/dev/null");
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).array().at(0).toObject();
}

std::vector<uint8_t> ThumbnailOf(const QJsonObject& tags) {
    const QString value = tags["IFD1:ThumbnailImage"].toString();
    if (!value.startsWith("base64:")) return {};
    const QByteArray bytes = QByteArray::fromBase64(value.mid(7).toLatin1());
    return {bytes.begin(), bytes.end()};
}

// The values of a JPEG's quantisation tables, sorted: a lossless turn keeps them, transposed by a turn that
// swaps rows and columns; encoding anew changes them.
std::vector<uint8_t> QuantisationValues(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> tables;
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == kMarkerPrefix && jpeg[at + 1] != kStartOfScan;) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDB)
            tables.insert(tables.end(), jpeg.begin() + long(at + 4),
                          jpeg.begin() + long(std::min(jpeg.size(), at + 2 + length)));
        at += 2 + length;
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

// The picture saved as lumora-batch and the window save it, with its own size and colours.
std::string Saved(const TTempFolder& folder, const std::string& name, const std::vector<uint8_t>& file) {
    TJobOptions values;
    values.EnhanceColors = values.Sharpen = false;
    const TFixedJobOptions options(values);
    const std::string source = folder.Write(name, file);
    return SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options)
        .Destination;
}

uint32_t LinkToThumbnailDirectory(const std::vector<uint8_t>& segment, bool bigEndian) {
    const auto at = std::span<const uint8_t>(segment).subspan(kSegmentTiff + kLinkToThumbnailDirectory, 4);
    return bigEndian ? uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]
                     : uint32_t(at[3]) << 24 | at[2] << 16 | at[1] << 8 | at[0];
}

} // namespace

// A camera stores the picture and its thumbnail in the same turned layout. After saving, the picture is
// upright with Orientation 1, and so must be its thumbnail: turned losslessly when its 16 x 16 blocks allow
// (cells of 16 pixels, or a transpose, which moves no partial block), encoded anew otherwise (cells of 10).
// The byte order alternates with the orientation, so that both meet every path.
TEST(ExifThumbnail, TurnsWithThePictureAndItsTagsSaySo) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    TTempFolder folder;
    for (const auto& [orientation, stored] : kStoredFor)
        for (const int cell : {16, 10}) {
            const std::string label =
                "orientation " + std::to_string(orientation) + ", cells of " + std::to_string(cell);
            const TBitmap32 storedThumbnail = CellPicture(stored, cell);
            TThumbnailBlock block{.Orientation = uint16_t(orientation),
                                  .Thumbnail = ThumbnailJpeg(storedThumbnail),
                                  .Width = uint16_t(storedThumbnail.Width()),
                                  .Height = uint16_t(storedThumbnail.Height()),
                                  .BigEndian = orientation % 2 == 1};
            const std::vector<uint8_t> source =
                JpegOf(CellPicture(stored, 16), {JpegSegment(kApp1, ExifPayload(ThumbnailTiff(block)))});

            const QJsonObject tags = ExifToolTags(Saved(folder, "photo.jpg", source));
            const std::vector<uint8_t> thumbnail = ThumbnailOf(tags);
            ASSERT_FALSE(thumbnail.empty()) << label;
            EXPECT_TRUE(ShowsUprightCells(DecodeJpeg(thumbnail, {}), cell, 40)) << label;
            EXPECT_EQ(tags["IFD0:Orientation"].toInt(), 1) << label;
            EXPECT_EQ(tags["IFD1:Orientation"].toInt(), 1) << label;
            EXPECT_EQ(tags["IFD1:ImageWidth"].toInt(), 3 * cell) << label;
            EXPECT_EQ(tags["IFD1:ImageHeight"].toInt(), 2 * cell) << label;
            EXPECT_EQ(tags["IFD1:ThumbnailLength"].toInt(), int(thumbnail.size())) << label;
            EXPECT_FALSE(tags.contains("ExifTool:Warning"))
                << label << ": " << tags["ExifTool:Warning"].toString().toStdString();
            if (orientation == 1) {
                EXPECT_EQ(thumbnail, block.Thumbnail) << "an upright thumbnail is carried byte for byte";
                continue;
            }
            const bool lossless = cell == 16 || orientation == 5;
            EXPECT_EQ(QuantisationValues(thumbnail) == QuantisationValues(block.Thumbnail), lossless)
                << label;
        }
}

// A real camera's portrait photo (Orientation 6) with a 160 x 120 thumbnail in 4:2:0, whose last row of
// blocks is partial: the saved thumbnail shows the source's turned a quarter right.
TEST(ExifThumbnail, ACameraThumbnailShowsThePictureAsSeen) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    TTempFolder folder;
    const std::string source = std::string(LUMORA_SAMPLES_DIR) + "/hdr_canon_hdr_YES.jpg";
    TBitmap32 expected = DecodeJpeg(ThumbnailOf(ExifToolTags(source)), {});
    TurnUpright(expected, 6);

    const TBitmap32 saved =
        DecodeJpeg(ThumbnailOf(ExifToolTags(Saved(folder, "photo.jpg", ReadAll(source)))), {});
    ASSERT_EQ(saved.Width(), 120);
    ASSERT_EQ(saved.Height(), 160);
    int64_t difference = 0;
    for (int y = 0; y < saved.Height(); ++y)
        for (int x = 0; x < saved.Width(); ++x)
            for (const auto channel : {RedComponent, GreenComponent, BlueComponent})
                difference += std::abs(channel(saved.Pixel(x, y)) - channel(expected.Pixel(x, y)));
    EXPECT_LT(double(difference) / (3.0 * saved.Width() * saved.Height()), 3.0)
        << "mean difference per channel";
}

// A thumbnail that cannot be turned, or would not fit the segment once turned, is unlinked; every other byte
// stays. An upright picture's block is carried as it is, even with a damaged thumbnail.
TEST(ExifThumbnail, DropsAThumbnailItCannotTurn) {
    const std::vector<uint8_t> good = ThumbnailJpeg(CellPicture(kStoredFor.at(6), 10));
    const std::vector<uint8_t> cutShort(good.begin(), good.begin() + long(good.size() / 2));
    const struct {
        const char* Name;
        TThumbnailBlock Block;
        bool Dropped;
    } cases[] = {
        {"not a JPEG", {.Orientation = 6, .Thumbnail = {'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'}}, true},
        {"cut short", {.Orientation = 8, .Thumbnail = cutShort, .BigEndian = true}, true},
        {"a huge declared size", {.Orientation = 3, .Thumbnail = WithJpegSize(good, 65000, 65000)}, true},
        {"a length past the block",
         {.Orientation = 6, .Thumbnail = good, .DeclaredLength = 0xFFFFFF00},
         true},
        // Encoded anew it is larger, and the segment has no room for more.
        {"no room in the segment",
         {.Orientation = 6,
          .Thumbnail = good,
          .Gap = kMaxSegmentPayload - 6 - kThumbnailAt - good.size() - 1},
         true},
        {"an upright picture", {.Orientation = 1, .Thumbnail = cutShort}, false},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = StoredExif(ThumbnailTiff(c.Block));
        std::vector<uint8_t> after = before;
        TurnExifThumbnail(after, c.Block.Orientation);
        EXPECT_EQ(LinkToThumbnailDirectory(after, c.Block.BigEndian) == 0, c.Dropped) << c.Name;
        std::vector<uint8_t> unlinked = before;
        std::fill_n(unlinked.begin() + long(kSegmentTiff + kLinkToThumbnailDirectory), 4, uint8_t(0));
        EXPECT_EQ(after, c.Dropped ? unlinked : before) << c.Name << ": nothing but the link changes";
    }

    // A thumbnail in strips (no JPEG offset or length) is dropped the same way.
    TTiffBuilder strips(false, 0x80);
    strips.Directory(8, {{0x0112, kShort, 1, 6}, {0x013B, kAscii, 1, 0x7F}}, kThumbnailDirectory)
        .Directory(kThumbnailDirectory,
                   {{0x0103, kShort, 1, 1}, {0x0111, kLong, 1, 0x7F}, {0x0117, kLong, 1, 1}});
    std::vector<uint8_t> segment = StoredExif(strips.Bytes());
    TurnExifThumbnail(segment, 6);
    EXPECT_EQ(LinkToThumbnailDirectory(segment, false), 0u);
}

// A thumbnail with a value after it cannot grow in place: the turned one goes to the end of the block, and
// the value stays where IFD0 finds it.
TEST(ExifThumbnail, AThumbnailThatGrowsMovesToTheEndOfTheBlock) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const TBitmap32 storedThumbnail = CellPicture(kStoredFor.at(6), 10);
    const TThumbnailBlock block{.Orientation = 6,
                                .Thumbnail = ThumbnailJpeg(storedThumbnail),
                                .Width = uint16_t(storedThumbnail.Width()),
                                .Height = uint16_t(storedThumbnail.Height()),
                                .After = "Ann Example"};
    TSourceMetadata metadata;
    metadata.Exif = StoredExif(ThumbnailTiff(block));
    const size_t blockEnd = metadata.Exif.size() - kSegmentTiff;
    const TBitmap32 upright = CellPicture(kUpright, 16);
    TTempFolder folder;
    const std::string written = folder.Write(
        "photo.jpg",
        ComposeResultJpeg(metadata, EncodeJpeg(upright), upright.Width(), upright.Height()).Bytes);

    const QJsonObject tags = ExifToolTags(written);
    const std::vector<uint8_t> thumbnail = ThumbnailOf(tags);
    ASSERT_GT(thumbnail.size(), block.Thumbnail.size()) << "encoded anew at a higher quality, it grew";
    EXPECT_GE(tags["IFD1:ThumbnailOffset"].toInt(), int(blockEnd));
    EXPECT_TRUE(ShowsUprightCells(DecodeJpeg(thumbnail, {}), 10, 40));
    EXPECT_EQ(tags["IFD0:Artist"].toString(), "Ann Example");
    EXPECT_FALSE(tags.contains("ExifTool:Warning")) << tags["ExifTool:Warning"].toString().toStdString();
}

// The location is taken out before the thumbnail is turned: a thumbnail dropped with its IFD1 leaves no GPS
// directory behind, unlinked but still there.
TEST(ExifThumbnail, ALocationTakenOutLeavesNothingBehindADroppedThumbnail) {
    const TThumbnailBlock block{
        .Orientation = 6, .Thumbnail = {'n', 'o', 't'}, .GpsInThumbnailDirectory = true};
    TSourceMetadata metadata;
    metadata.Exif = StoredExif(ThumbnailTiff(block));
    const TBitmap32 upright = CellPicture(kUpright, 16);
    const std::vector<uint8_t> written = ComposeResultJpeg(metadata, EncodeJpeg(upright), upright.Width(),
                                                           upright.Height(), TLocation::Removed)
                                             .Bytes;

    const std::vector<uint8_t> segment(written.begin() + 4, written.begin() + 4 + long(metadata.Exif.size()));
    EXPECT_EQ(LinkToThumbnailDirectory(segment, false), 0u);
    const auto gps = segment.begin() + long(kSegmentTiff + kGpsDirectory);
    EXPECT_TRUE(std::all_of(gps, gps + kGpsDirectorySize, [](uint8_t b) { return b == 0; }));
}
