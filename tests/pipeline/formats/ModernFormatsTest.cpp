// HEIC/HEIF, AVIF, WebP and GIF as phones and the web write them.
#include "pipeline/PictureJob.h"
#include "pipeline/ReadPicture.h"
#include "pipeline/adjust/WatermarkDate.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/formats/heif/HeifDecoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/MetadataFixtures.h"
#include "tests/pipeline/ModernFormatComparison.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr int kWidth = 32, kHeight = 24;

// Four quadrants of colours far apart: red, green over blue, white.
TColor32 QuadrantColour(int x, int y) {
    constexpr TColor32 kColours[] = {Color32(220, 30, 30), Color32(30, 200, 40), Color32(30, 40, 210),
                                     Color32(240, 240, 240)};
    return kColours[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)];
}

TBitmap32 QuadrantPicture() {
    TBitmap32 picture;
    picture.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.SetPixel(x, y, QuadrantColour(x, y));
    return picture;
}

// Whether every pixel away from the quadrants' borders (where lossy coding blurs) is its colour, opaque.
testing::AssertionResult ShowsQuadrants(const TBitmap32& picture, int tolerance) {
    if (picture.Width() != kWidth || picture.Height() != kHeight)
        return testing::AssertionFailure() << "size " << picture.Width() << " x " << picture.Height();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (std::abs(x - kWidth / 2) < 3 || std::abs(y - kHeight / 2) < 3) continue;
            const TColor32 seen = picture.Pixel(x, y), expected = QuadrantColour(x, y);
            for (const int shift : {0, 8, 16})
                if (std::abs(int(seen >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
                    return testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << seen << " for " << expected;
            if (AlphaComponent(seen) != 255)
                return testing::AssertionFailure() << "not opaque at " << x << "," << y;
        }
    return testing::AssertionSuccess();
}

std::string Shell(const std::string& command) {
    return CommandOutput(command + " 2>&1");
}

} // namespace

TEST(ModernFormats, ReadAtFullSizeWithTheirColours) {
    const TBitmap32 picture = QuadrantPicture();
    TBitmap32 secondFrame = picture;
    std::fill(secondFrame.Bits(), secondFrame.Bits() + kWidth * kHeight, Color32(0, 0, 0));
    const struct {
        std::string Name;
        std::vector<uint8_t> File;
        int Tolerance;
    } cases[] = {
        {"lossless.heic", HeifOf(picture), 3},
        {"photo.HEIC", HeifOf(picture, {.Lossless = false}), 24},
        {"camera.hif", HeifOf(picture, {.Lossless = false}), 24},
        {"deep.heif", HeifOf(picture, {.BitDepth = 10}), 3}, // 10-bit samples scaled to 8
        {"lossless.avif", HeifOf(picture, {.Codec = THeifCodec::Av1}), 3},
        {"photo.avif", HeifOf(picture, {.Codec = THeifCodec::Av1, .Lossless = false}), 24},
        {"web.webp", WebpOf(picture), 0},
        {"animation.gif", GifOf({picture, secondFrame}), 0}, // the first frame
    };
    TTempFolder folder;
    for (const auto& c : cases) {
        TBitmap32 read;
        ASSERT_NO_THROW(read = ReadPicture(folder.Write(c.Name, c.File), {})) << c.Name;
        EXPECT_TRUE(ShowsQuadrants(read, c.Tolerance)) << c.Name;
    }
}

TEST(ModernFormats, TransparentPartsBecomeBlackAsInAPng) {
    TBitmap32 picture = QuadrantPicture();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 2; ++x)
            picture.SetPixel(x, y, Color32(200, 100, 50, 0));
    const struct {
        std::string Name;
        std::vector<uint8_t> File;
    } cases[] = {
        {"cut-out.heic", HeifOf(picture, {.Alpha = true})},
        {"cut-out.avif", HeifOf(picture, {.Codec = THeifCodec::Av1, .Alpha = true})},
        {"cut-out.webp", WebpOf(picture)},
        {"cut-out.gif", GifOf({picture})},
    };
    TTempFolder folder;
    for (const auto& c : cases) {
        const TBitmap32 read = ReadPicture(folder.Write(c.Name, c.File), {});
        ASSERT_EQ(read.Width(), kWidth) << c.Name;
        EXPECT_EQ(read.Pixel(4, 4), Color32(0, 0, 0)) << c.Name;
        EXPECT_EQ(read.Pixel(4, 20), Color32(0, 0, 0)) << c.Name;
        const TColor32 opaque = read.Pixel(kWidth - 4, 4);
        EXPECT_EQ(AlphaComponent(opaque), 255) << c.Name;
        EXPECT_NEAR(GreenComponent(opaque), 200, 3) << c.Name;
    }
}

TEST(ModernFormats, DamagedFilesFailWithAClearMessage) {
    const std::vector<uint8_t> heic = HeifOf(QuadrantPicture()),
                               avif = HeifOf(QuadrantPicture(), {.Codec = THeifCodec::Av1});
    const std::vector<uint8_t> webp = WebpOf(QuadrantPicture()), gif = GifOf({QuadrantPicture()});
    const auto half = [](const std::vector<uint8_t>& file) {
        return std::vector<uint8_t>(file.begin(), file.begin() + long(file.size() / 2));
    };
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o', '\n'};
    const std::string heif = "Cannot decode the HEIF/AVIF picture: ";
    const struct {
        std::string Name;
        std::vector<uint8_t> File;
        std::string Expected;
    } cases[] = {
        {"empty.heic", {}, heif},
        {"text.heic", text, heif},
        {"cut.heic", half(heic), heif},
        {"cut.avif", half(avif), heif},
        {"avif-named.heic", avif, "(no error)"}, // libheif reads both from their content
        {"empty.webp", {}, "Cannot decode the WEBP picture"},
        {"cut.webp", half(webp), "Cannot decode the WEBP picture"},
        {"text.gif", text, "Cannot decode the GIF picture"},
    };
    TTempFolder folder;
    for (const auto& c : cases) {
        const std::string message = ErrorText([&] { ReadPicture(folder.Write(c.Name, c.File), {}); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
        // A message is one line: some of libheif's end with a line break.
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.Name << ": " << message;
    }
}

// The sizes the file declares are checked before a single sample is decoded: with its coded data wiped, the
// file fails for its size under a low limit and for its data above it. libheif codes the 32 x 24 picture
// as 64 x 64 and crops it; the coded size is what the decoder allocates, so that is what the limit holds.
TEST(ModernFormats, APictureOverTheLimitIsRefusedBeforeDecoding) {
    std::vector<uint8_t> heic = HeifOf(QuadrantPicture());
    const std::string mdat = "mdat";
    const auto data = std::search(heic.begin(), heic.end(), mdat.begin(), mdat.end());
    ASSERT_NE(data, heic.end());
    std::fill(data + 4, heic.end(), uint8_t(0x5A));
    TTempFolder folder;
    const std::string path = folder.Write("wiped.heic", heic);
    {
        const TScopedPixelLimit scoped(64 * 64 - 1);
        EXPECT_NE(ErrorText([&] {
                      ReadPicture(path, {});
                  }).find("64 x 64 pixels exceed the picture size limit (MaxPicturePixels)"),
                  std::string::npos);
    }
    EXPECT_NE(ErrorText([&] { ReadPicture(path, {}); }).find("Cannot decode the HEIF/AVIF picture"),
              std::string::npos);
}

// Found by fuzzing: an item behind a 5 x 3 picture declared a 49158 x 21888 canvas, which libheif allocated
// and filled for seconds. Every item and canvas is held to the pixel limit before libheif reads the file.
TEST(ModernFormats, AnItemLargerThanItsPictureIsRefusedBeforeItIsAllocated) {
    const std::vector<uint8_t> file = ReadAll(LUMORA_SAMPLES_DIR "/fuzz_overlay_49158x21888.heic");
    EXPECT_NE(ErrorText([&] {
                  DecodePicture(file, "heic", {});
              }).find("49158 x 21888 pixels exceed the picture size limit (MaxPicturePixels)"),
              std::string::npos);
}

// An opaque picture is decoded by its coder's decoder directly, or from libheif's colour planes, rather than
// through libheif's interleaved picture, in less memory; the colours are libheif's own, byte for byte,
// whatever the coding, depth, size, crop and turn. HEVC pictures of a size the coder pads come as a grid of
// one tile by libheif's default, as one item cropped by its clean aperture otherwise.
TEST(ModernFormats, OpaquePicturesGiveLibheifsPixels) {
    const struct {
        const char* Name;
        int Width, Height;
        THeifContent Content;
    } cases[] = {
        {"HEVC 4:4:4", 40, 30, {}},
        {"HEVC 4:2:0", 40, 30, {.Lossless = false}},
        {"HEVC 10 bits", 40, 30, {.BitDepth = 10}},
        {"HEVC 4:2:0 10 bits", 40, 30, {.BitDepth = 10, .Lossless = false}},
        {"HEVC of odd size", 37, 23, {.Lossless = false}},
        {"HEVC turned and mirrored", 40, 30, {.Orientation = 5, .Lossless = false}},
        {"HEVC item 4:4:4", 96, 72, {}},
        {"HEVC item 4:2:0 10 bits", 96, 72, {.BitDepth = 10, .Lossless = false}},
        {"HEVC item cropped, turned and mirrored", 37, 23,
         {.Orientation = 5, .Lossless = false, .OldReaderWorkarounds = false}},
        {"HEVC item 10 bits cropped and turned", 40, 30,
         {.Orientation = 3, .BitDepth = 10, .Lossless = false, .OldReaderWorkarounds = false}},
        {"AV1 4:4:4", 40, 30, {.Codec = THeifCodec::Av1}},
        {"AV1 4:2:0", 37, 23, {.Codec = THeifCodec::Av1, .Orientation = 6, .Lossless = false}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = HeifOf(GradientPicture(c.Width, c.Height), c.Content);
        EXPECT_TRUE(SamePixels(DecodeHeif(file), DecodeHeifWithLibheif(file))) << c.Name;
    }
}

// A phone stores a portrait HEIC with its rotation in the file and the same value as EXIF Orientation:
// the picture is turned once, and the result says it is upright.
TEST(ModernFormats, APortraitHeicIsTurnedOnceAndItsResultSaysUpright) {
    TBitmap32 stored;
    stored.SetSize(kHeight, kWidth); // sideways
    for (int y = 0; y < kWidth; ++y)
        for (int x = 0; x < kHeight; ++x)
            stored.SetPixel(x, y, QuadrantColour(kWidth - 1 - y, x));
    TTempFolder folder;
    const std::string source =
        folder.Write("portrait.heic",
                     HeifOf(stored, {.Orientation = 6, .ExifTiff = OrientedExifTiff(6, kHeight, kWidth)}));
    EXPECT_TRUE(ShowsQuadrants(ReadPicture(source, {}), 3));

    TJobOptions values;
    values.EnhanceColors = values.Sharpen = false;
    const TFixedJobOptions options(values);
    const std::string written =
        SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options).Destination;
    TExifSegments segments = ReadExifSegments(written);
    ASSERT_FALSE(segments.Exif.empty());
    const TExifBlock block(std::span<uint8_t>(segments.Exif).subspan(2));
    ASSERT_TRUE(block.Walk() && block.Walk()->Orientation);
    EXPECT_EQ(block.Walk()->Orientation->Value, 1u);
    EXPECT_TRUE(ShowsQuadrants(ReadPicture(written, {}), 24));
}

// The files as the usual tools make them: heif-enc and Qt write the pictures, exiftool adds a camera's
// EXIF. Make, Model and the dates reach the result, and the date watermark takes its date from there.
TEST(ModernFormats, TheCamerasExifReachesTheResultAndDatesTheWatermark) {
    for (const char* program : {"heif-enc", "exiftool"})
        if (!HaveProgram(program))
            GTEST_SKIP() << program << " is not installed (see scripts/install-deps.sh)";
    TTempFolder folder;
    const QImage image = QImageOf(QuadrantPicture(), QImage::Format_RGB32);
    ASSERT_TRUE(image.save(QString::fromStdString(folder / "source.png")));
    ASSERT_TRUE(image.save(QString::fromStdString(folder / "web.webp"), "webp", 100));
    for (const char* output : {"phone.heic", "phone.avif"})
        ASSERT_EQ(Shell("heif-enc -L -p chroma=444 -o '" + (folder / output) + "' '" +
                        (folder / "source.png") + "' >/dev/null && echo ok"),
                  "ok\n")
            << output;

    TJobOptions values;
    values.EnhanceColors = values.Sharpen = false;
    const TFixedJobOptions options(values);
    for (const char* name : {"phone.heic", "phone.avif", "web.webp"}) {
        const std::string source = folder / name;
        Shell("exiftool -q -overwrite_original -Make=Lumix -Model='DMC-TZ7' -DateTimeOriginal='2021:07:04 "
              "10:11:12' '" +
              source + "'");
        ASSERT_EQ(Shell("exiftool -s3 -Make '" + source + "'"), "Lumix\n") << name;
        const std::optional<QDateTime> date = ReadPictureExifDate(source);
        ASSERT_TRUE(date) << name;
        EXPECT_EQ(*date, QDateTime(QDate(2021, 7, 4), QTime(10, 11, 12))) << name;

        const std::string written =
            SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options)
                .Destination;
        EXPECT_EQ(Shell("exiftool -s3 -Make -Model -DateTimeOriginal '" + written + "'"),
                  "Lumix\nDMC-TZ7\n2021:07:04 10:11:12\n")
            << name;
        EXPECT_TRUE(ShowsQuadrants(ReadPicture(written, {}), 24)) << name;
    }
}

// A preview takes the file's thumbnail when it shows the picture as seen, and the picture itself otherwise.
TEST(ModernFormats, APreviewTakesTheThumbnailThatShowsThePicture) {
    constexpr TColor32 kYellow = Color32(250, 220, 20); // a colour of no quadrant
    TBitmap32 yellow;
    yellow.SetSize(16, 12);
    std::fill_n(yellow.Bits(), 16 * 12, kYellow);
    // Lossless coding goes through YCbCr, so a colour may come back a level off.
    const auto near = [](TColor32 seen, TColor32 expected) {
        for (const int shift : {0, 8, 16, 24})
            if (std::abs(int(seen >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 2) return false;
        return true;
    };
    struct TCase {
        const char* What;
        THeifContent Content;
        int Width, Height; // of the preview picture
    };
    const TCase cases[] = {
        {"thumbnail", {.Thumbnail = &yellow, .ThumbnailSide = 8}, 8, 6},
        {"no thumbnail", {}, kWidth, kHeight},
        // Turned by the file's rotation, the picture stands upright; the thumbnail still lies on its side.
        {"unturned thumbnail", {.Orientation = 6, .Thumbnail = &yellow, .ThumbnailSide = 8}, kHeight, kWidth},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        const std::string path = folder.Write("photo.heic", HeifOf(QuadrantPicture(), c.Content));
        const TBitmap32 preview = LoadPreviewPicture(path);
        ASSERT_EQ(preview.Width(), c.Width) << c.What;
        ASSERT_EQ(preview.Height(), c.Height) << c.What;
        EXPECT_EQ(ReadPictureThumbnail(path).has_value(), c.Width == 8) << c.What;
    }
    // The last file written is the turned one.
    EXPECT_TRUE(near(LoadPreviewPicture(folder / "photo.heic").Pixel(0, 0), QuadrantColour(0, kHeight - 1)))
        << "turned upright: the bottom-left quadrant comes to the top left";
    const std::string withThumbnail = folder.Write("small.heic", HeifOf(QuadrantPicture(), cases[0].Content));
    EXPECT_TRUE(near(LoadPreviewPicture(withThumbnail).Pixel(4, 3), kYellow));

    // A damaged file has no thumbnail to offer; the picture's loader names the fault.
    std::vector<uint8_t> damaged = HeifOf(QuadrantPicture(), cases[0].Content);
    damaged.resize(damaged.size() / 2);
    const std::string damagedPath = folder.Write("damaged.heic", damaged);
    EXPECT_FALSE(ReadPictureThumbnail(damagedPath));
    EXPECT_NE(ErrorText([&] { LoadPreviewPicture(damagedPath); }).find("HEIF/AVIF"), std::string::npos);
}

// The ispe property of a picture coded at 2048 x 1536 rewritten to say 64 x 48: the decoder would allocate
// what the stream codes, so that size is held to the limit as well, and refused in a fraction of the time
// decoding it takes.
TEST(ModernFormats, AStreamLargerThanItsDeclaredSizeIsRefusedBeforeDecoding) {
    TBitmap32 picture;
    picture.SetSize(2048, 1536);
    std::fill(picture.Bits(), picture.Bits() + 2048 * 1536, Color32(90, 120, 200));
    const auto timed = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };
    for (const THeifCodec codec : {THeifCodec::Hevc, THeifCodec::Av1}) {
        const std::vector<uint8_t> coded = HeifOf(picture, {.Codec = codec, .Lossless = false});
        const auto decoding = timed([&] { DecodePicture(coded, "heic", {}); });
        const std::vector<uint8_t> file = WithDeclaredSize(coded, 64, 48);
        const TScopedPixelLimit scoped(1'000'000);
        std::string message;
        const auto refusing = timed([&] { message = ErrorText([&] { DecodePicture(file, "heic", {}); }); });
        EXPECT_NE(message.find("2048 x 1536 pixels exceed the picture size limit"), std::string::npos)
            << message;
        EXPECT_LT(refusing * 4, decoding) << message;
    }
}
