#include "pipeline/core/Orientation.h"

#include "ExifFixtures.h"
#include "MetadataFixtures.h"
#include "ModernFormatFixtures.h"
#include "OrientedCells.h"
#include "PictureFixtures.h"
#include "pipeline/PictureJob.h"
#include "pipeline/ReadPicture.h"
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

TEST(Orientation, EachOfTheEightStoredLayoutsTurnsUprightPixelForPixel) {
    for (const auto& [orientation, stored] : kStoredFor) {
        TBitmap32 picture = CellPicture(stored, 1);
        picture.Font.Size = 14;
        TurnUpright(picture, orientation);
        EXPECT_TRUE(ShowsUprightCells(picture, 1, 0)) << "orientation " << orientation;
        EXPECT_EQ(picture.Font.Size, 14) << "the settings stay with the picture";
    }
    for (const uint32_t unknown : {0u, 9u, 65535u}) {
        TBitmap32 picture = CellPicture(kUpright, 1);
        TurnUpright(picture, unknown);
        EXPECT_TRUE(ShowsUprightCells(picture, 1, 0)) << unknown << " is taken as upright";
    }
}

namespace {

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + size_t(a.Width()) * a.Height(), b.Bits());
}

} // namespace

// A picture large enough to be turned on several threads, in bands and chunks of rows, with a value of its
// own in every pixel: the same as its rows placed one by one (which the cells above check).
TEST(Orientation, ALargePictureTurnsAsItsRowsPlacedOneByOne) {
    constexpr int kWidth = 701, kHeight = 523;
    TBitmap32 stored;
    stored.SetSize(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i)
        stored.Bits()[i] = TColor32(i);
    for (uint32_t orientation = 1; orientation <= 8; ++orientation) {
        const TUprightPlaces places(kWidth, kHeight, orientation);
        TBitmap32 oneByOne;
        oneByOne.SetSize(places.UprightWidth(), places.UprightHeight());
        for (int y = 0; y < kHeight; ++y)
            places.Place(stored.ScanLine(y), y, 1, oneByOne);
        TBitmap32 turned(stored);
        TurnUpright(turned, orientation);
        EXPECT_TRUE(SamePixels(turned, oneByOne)) << "orientation " << orientation;
    }
}

// The same picture stored eight ways, in every format that says how it is stored, reads as one picture. The
// readers hand back the pixels as stored, and reading the picture whole turns them; only libheif turns a HEIF
// or AVIF picture itself, by the file's own rotation and mirror.
TEST(Orientation, EveryFormatReadsTheEightLayoutsAsOnePicture) {
    constexpr int kCell = 16;
    TTempFolder folder;
    for (const auto& [orientation, stored] : kStoredFor) {
        const TBitmap32 picture = CellPicture(stored, kCell);
        const uint16_t value = uint16_t(orientation);
        const std::vector<uint8_t> exif =
            OrientedExifTiff(value, uint32_t(picture.Width()), uint32_t(picture.Height()));
        const struct {
            std::string Name;
            std::vector<uint8_t> File;
            int Tolerance;
            bool DecoderTurns = false;
        } files[] = {
            {"photo.jpg", JpegOf(picture, {JpegSegment(0xE1, ExifPayload(exif))}), 24},
            {"screen.png", PngOf(picture, {PngChunk("eXIf", exif)}), 0},
            {"scan.tif", TiffOf(picture, value), 0}, // libtiff
            {"scan.TIF", TiffOf(picture, value), 0}, // Qt's reader
            // The file's rotation and mirror, and EXIF repeating them as phones write it: turned once.
            {"phone.heic", HeifOf(picture, {.Orientation = int(orientation), .ExifTiff = exif}), 4, true},
            {"phone.avif", HeifOf(picture, {.Codec = THeifCodec::Av1, .Orientation = int(orientation)}), 4,
             true},
            {"web.webp", WebpOf(picture, {RiffChunk("EXIF", exif)}), 0},
        };
        for (const auto& file : files) {
            const std::string label = file.Name + " orientation " + std::to_string(orientation);
            const std::string path = folder.Write(file.Name, file.File);
            TBitmap32 read;
            ASSERT_NO_THROW(read = ReadPicture(path, {})) << label;
            EXPECT_TRUE(ShowsUprightCells(read, kCell, file.Tolerance)) << label;
            EXPECT_TRUE(ShowsCells(ReadStoredPicture(path, {}).Pixels, file.DecoderTurns ? kUpright : stored,
                                   kCell, file.Tolerance))
                << label << " as stored";
        }
    }
}

// A phone's portrait photo: stored sideways with Orientation 6. The watermark asked for bottom-right lands
// there as seen, and the result says it is upright and gives its size as seen.
TEST(Orientation, APortraitPhotoGetsItsWatermarkInTheCornerAsSeen) {
    constexpr int kSeenWidth = 120, kSeenHeight = 80;
    TBitmap32 stored;
    stored.SetSize(kSeenHeight, kSeenWidth);
    std::fill(stored.Bits(), stored.Bits() + kSeenWidth * kSeenHeight, Color32(40, 40, 40));
    TTempFolder folder;
    const std::string source = folder.Write(
        "portrait.jpg",
        JpegOf(stored, {JpegSegment(0xE1, ExifPayload(OrientedExifTiff(6, kSeenHeight, kSeenWidth)))}));

    TJobOptions values;
    values.EnhanceColors = values.Sharpen = false;
    values.Watermark = true;
    values.WatermarkKind = TWatermarkKind::CustomText;
    values.CustomWatermark = "Lumora";
    values.WatermarkPlace = TWatermarkPlace::BottomRight;
    const TFixedJobOptions options(values);
    const std::string written =
        SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options).Destination;

    const TBitmap32 result = ReadPicture(written, {});
    ASSERT_EQ(result.Width(), kSeenWidth);
    ASSERT_EQ(result.Height(), kSeenHeight);
    int brightInCorner = 0, brightElsewhere = 0;
    for (int y = 0; y < kSeenHeight; ++y)
        for (int x = 0; x < kSeenWidth; ++x)
            if (GreenComponent(result.Pixel(x, y)) > 160)
                ++(x >= kSeenWidth / 3 && y >= kSeenHeight / 2 ? brightInCorner : brightElsewhere);
    EXPECT_GT(brightInCorner, 40);
    EXPECT_EQ(brightElsewhere, 0);

    TExifSegments segments = ReadExifSegments(written);
    const TExifBlock block(std::span<uint8_t>(segments.Exif).subspan(2));
    ASSERT_TRUE(block.Walk() && block.Walk()->Orientation && block.Walk()->Width && block.Walk()->Height);
    EXPECT_EQ(block.Walk()->Orientation->Value, 1u);
    EXPECT_EQ(block.Walk()->Orientation->Type, 3) << "kept in its own type";
    EXPECT_EQ(block.Walk()->Width->Value, uint32_t(kSeenWidth));
    EXPECT_EQ(block.Walk()->Height->Value, uint32_t(kSeenHeight));
}
