/*
 * Checks which decoder a picture file reaches and what comes back from it: size, row order, colour
 * channels, alpha, progress and the text of errors. Most tests make bytes in memory and write them
 * to a temporary folder under a chosen name, because the name and the first bytes both take part
 * in the choice. Expected pixels come from the source picture, from a second decoding or from Qt's
 * reader. The tests share no state and can run in any order.
 */
#include "pipeline/formats/PictureReader.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/core/UniqueFd.h"
#include "pipeline/formats/tiff/TiffLoader.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// The picture is thrown away, as just the way the read ends matters. A read that succeeds gives
// "(no error)", which matches none of the messages expected here.
std::string ErrorOf(const std::string& path) {
    return ErrorText([&] { ReadPicture(path, {}); });
}

// With a single full channel, an exchange of red and blue shows at once, as the picture would come
// back blue. The format has no alpha, so the tests can also see that the reader supplies 255.
QImage PureRedImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    return image;
}

} // namespace

TEST(PictureReader, LowerCaseTiffGoesThroughLibtiffOtherCasesThroughTheGeneralLoader) {
    TTempFolder folder;
    // The same bytes go under all four names, so a difference in the result can come from the
    // choice of reader alone.
    const auto red = EncodeWithQt(PureRedImage(4, 3), "tiff");
    for (const char* name : {"red.tif", "red.tiff", "red.TIF", "red.Tiff"}) {
        const TBitmap32 picture = ReadPicture(folder.Write(name, red), {});
        ASSERT_EQ(picture.Width(), 4) << name;
        ASSERT_EQ(picture.Height(), 3) << name;
        EXPECT_EQ(picture.Pixel(3, 2), Color32(255, 0, 0, 255)) << name;
    }
    // The two readers fail differently on the same bytes: that shows which one ran.
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'};
    // The number is the first two bytes read as little-endian: 'n' is 0x6e and 'o' is 0x6f, giving
    // 0x6f6e = 28526. The wording after the file name is libtiff's own.
    EXPECT_EQ(ErrorOf(folder.Write("x.tif", text)),
              "Unable to open file '" + (folder / "x.tif") +
                  "': Not a TIFF or MDI file, bad magic number 28526 (0x6f6e)");
    EXPECT_NE(ErrorOf(folder.Write("x.TIF", text)).find("Cannot decode the TIFF picture"), std::string::npos);
}

TEST(PictureReader, TiffComesOutUprightWithItsAlpha) {
    TTempFolder folder;
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(40, 50, 60, 128));
    image.setPixel(0, 1, qRgba(70, 80, 90, 255));
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    const TBitmap32 picture = ReadPicture(folder.Write("a.tif", EncodeWithQt(image, "tiff")), {});
    EXPECT_EQ(picture.Pixel(0, 0), Color32(10, 20, 30, 255));
    // Red is 70 in the lower row and 10 in the upper one, so a picture delivered bottom row first
    // would give 10 here.
    EXPECT_EQ(RedComponent(picture.Pixel(0, 1)), 70) << "top row first";
    // TIFF keeps partial transparency, unlike PNG, whose transparent pixels come out black and
    // opaque.
    EXPECT_EQ(AlphaComponent(picture.Pixel(1, 0)), 128);
}

TEST(PictureReader, SwapRedBlueExchangesOnlyTheOuterBytes) {
    // The first value has four different bytes, so any wrong move shows: 0x22 and 0x44 change
    // places while 0x11 and 0x33 stay. In the last one the exchanged bytes are equal, so the pixel
    // must not change.
    uint32_t pixels[] = {0x11223344u, 0xFF0000FFu, 0x00FF00FFu};
    SwapRedBlue(3, 1, pixels);
    EXPECT_EQ(pixels[0], 0x11443322u);
    EXPECT_EQ(pixels[1], 0xFFFF0000u);
    EXPECT_EQ(pixels[2], 0x00FF00FFu);
}

TEST(PictureReader, JpegDecodesAtFullSizeOpaqueAndReportsProgress) {
    TTempFolder folder;
    const TBitmap32 original = GradientPicture(64, 48);
    const std::string path = folder.Write("photo.JPG", EncodeJpeg(original));
    std::vector<int> progress;
    const TBitmap32 picture = ReadPicture(path, [&](int percent) { progress.push_back(percent); });

    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 48);
    // The largest error over the whole picture is collected and judged once, which gives one
    // message instead of one for each pixel. JPEG is lossy, so some difference has to be allowed.
    int worst = 0;
    for (int i = 0; i < 64 * 48; ++i) {
        EXPECT_EQ(AlphaComponent(picture.Bits()[i]), 255);
        worst = std::max({worst, std::abs(RedComponent(picture.Bits()[i]) - RedComponent(original.Bits()[i])),
                          std::abs(GreenComponent(picture.Bits()[i]) - GreenComponent(original.Bits()[i]))});
    }
    EXPECT_LE(worst, 12) << "colours come back in their places";
    // This must stop the test when no progress came: front() and back() of an empty vector are
    // undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Repeated values are allowed; a step backwards is not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(PictureReader, LargeJpegDecodesAsQtsLibjpegReaderDoes) {
    // Large enough for the pages to be mapped in on another thread while the rows are decoded.
    const std::vector<uint8_t> stream = EncodeJpeg(GradientPicture(2400, 1300));
    const TBitmap32 picture = DecodePicture(stream, "jpg", {});
    // Format_RGB32 keeps 255 in its fourth byte, so whole rows can be compared with the decoder's
    // opaque pixels, alpha included.
    const QImage reference =
        QImage::fromData(stream.data(), int(stream.size()), "JPEG").convertToFormat(QImage::Format_RGB32);
    // The sizes are asserted first because the loop below reads as many rows and bytes from the
    // reference as the decoded picture has. A stream Qt could not read would give an empty image
    // and stop here.
    ASSERT_EQ(picture.Width(), reference.width());
    ASSERT_EQ(picture.Height(), reference.height());
    // The match is exact, with no tolerance, so a decoder setting that changes the rounding or the
    // chroma upsampling fails here even if the eye sees no difference.
    for (int y = 0; y < picture.Height(); ++y)
        ASSERT_EQ(std::memcmp(picture.ScanLine(y), reference.constScanLine(y), size_t(picture.Width()) * 4),
                  0)
            << "row " << y;
}

// Both pixels hold the same colour and differ in alpha alone. The transparent one must lose its
// colour too, or what was hidden in the file would appear once alpha is set to 255.
TEST(PictureReader, PngTransparencyBecomesBlackAndOpaque) {
    TTempFolder folder;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));
    image.setPixel(1, 0, qRgba(200, 100, 50, 255));
    const TBitmap32 picture = ReadPicture(folder.Write("t.png", EncodeWithQt(image, "png")), {});
    EXPECT_EQ(picture.Pixel(0, 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(picture.Pixel(1, 0), Color32(200, 100, 50, 255));
}

TEST(PictureReader, BitmapKeepsItsFourthByteOnlyAt32Bits) {
    TTempFolder folder;
    TBitmap32 source;
    source.SetSize(3, 2);
    // Alpha runs from 0 to 5 * 50 = 250. The first pixel has alpha 0 and must still keep its blue
    // of 200: a bitmap's fourth byte is passed on without blackening the colour, as happens for
    // PNG.
    for (int i = 0; i < 6; ++i)
        source.Bits()[i] = Color32(uint8_t(40 * i), 7, uint8_t(200 - i), uint8_t(i * 50));
    const TBitmap32 picture = ReadPicture(folder.Write("a.BMP", Bmp32Bytes(source)), {});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(picture.Bits()[i], source.Bits()[i]) << "pixel " << i;

    // Qt writes this one from an image without alpha, so the reader has to fill in 255.
    const TBitmap32 rgb = ReadPicture(folder.Write("b.bmp", EncodeWithQt(PureRedImage(2, 2), "bmp")), {});
    EXPECT_EQ(rgb.Pixel(1, 1), Color32(255, 0, 0, 255));
}

// The bytes are a valid PNG each time, so the refusal comes from the name: an unknown or absent
// extension is an error even when the content could be recognised.
TEST(PictureReader, ExtensionsWithoutDecoderAreNamed) {
    TTempFolder folder;
    const auto png = EncodeWithQt(PureRedImage(1, 1), "png");
    EXPECT_EQ(ErrorOf(folder.Write("layers.xcf", png)), "Unknown picture file extension (.xcf)");
    EXPECT_EQ(ErrorOf(folder.Write("scan", png)), "Unknown picture file extension (the file name has none)");
    // The dot belongs to the folder. A search for the last dot in the whole path would take
    // "d/scan" for the extension.
    EXPECT_EQ(ErrorOf(folder.Write("dir.d/scan", png)),
              "Unknown picture file extension (the file name has none)");
}

// Replace mode writes JPEG data under the original's name: the bytes choose the decoder, and the name only
// for formats without a signature. A TIFF named .tif still goes through libtiff.
TEST(PictureReader, TheFirstBytesChooseTheDecoderWhateverTheName) {
    TTempFolder folder;
    const auto jpeg = EncodeJpeg(GradientPicture(32, 16));
    // The reference is decoded from the same bytes under their proper name, so the others must
    // equal it exactly although JPEG is lossy.
    const TBitmap32 expected = ReadPicture(folder.Write("photo.jpg", jpeg), {});
    for (const char* name :
         {"photo.png", "photo.tif", "photo.TIFF", "photo.bmp", "photo.jfif", "photo.JPE"}) {
        const TBitmap32 picture = ReadPicture(folder.Write(name, jpeg), {});
        ASSERT_EQ(picture.Width(), 32) << name;
        EXPECT_TRUE(std::equal(picture.Bits(), picture.Bits() + 32 * 16, expected.Bits())) << name;
    }
    // The other way round: PNG data under a JPEG name.
    const TBitmap32 png = ReadPicture(folder.Write("red.jpg", EncodeWithQt(PureRedImage(3, 2), "png")), {});
    EXPECT_EQ(png.Pixel(2, 1), Color32(255, 0, 0));
    // Two letters match no signature, so the name decides. Position 0 means the message starts
    // with this text.
    EXPECT_EQ(ErrorOf(folder.Write("text.png", {'h', 'i'})).find("Cannot decode the PNG picture"), 0u);

    // The preview's shortcut follows the bytes too.
    const TBitmap32 small = GradientPicture(16, 8);
    // Under a .jpg name the HEIF file still offers its thumbnail, while the JPEG named .heic has
    // none to offer.
    const auto heif = HeifOf(GradientPicture(32, 16), {.Thumbnail = &small, .ThumbnailSide = 8});
    EXPECT_TRUE(ReadPictureThumbnail(folder.Write("phone.jpg", heif)));
    EXPECT_FALSE(ReadPictureThumbnail(folder.Write("photo.heic", jpeg)));
}

TEST(PictureReader, BadInputFailsWithAClearMessage) {
    TTempFolder folder;
    const auto jpeg = EncodeJpeg(GradientPicture(32, 32));
    const auto png = EncodeWithQt(PureRedImage(8, 8), "png");
    const auto bmp = EncodeWithQt(PureRedImage(8, 8), "bmp");
    const auto tiff = EncodeWithQt(PureRedImage(8, 8), "tiff");
    // The name has a known extension, so the read gets past the check of the name and must fail
    // because this is a folder.
    std::filesystem::create_directory(folder / "folder.jpg");
    const std::string huge = "MaxPicturePixels";

    struct TBadCase {
        std::string Name;
        std::vector<uint8_t> Bytes;
        std::string ExpectedInMessage;
    };
    // Names that differ in case reach different TIFF readers, hence the pairs with different
    // messages. 100000 * 100000 is 10,000,000,000, which would wrap to 1,410,065,408 in 32 bits,
    // so the size check needs a wider product. The negative height of huge.bmp marks rows stored
    // top down and must count by its absolute value.
    const std::vector<TBadCase> cases = {
        {"empty.jpg", {}, "JPEG error"},
        {"empty.png", {}, "Cannot decode the PNG picture"},
        {"empty.bmp", {}, "Cannot decode the BMP picture"},
        {"empty.tif", {}, "Unable to open file"},
        {"empty.TIFF", {}, "Cannot decode the TIFF picture"},
        {"cut.jpg", {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)}, "Premature end of JPEG file"},
        {"cut.png", {png.begin(), png.begin() + long(png.size() - 20)}, "Cannot decode the PNG picture"},
        {"cut.bmp", {bmp.begin(), bmp.begin() + 40}, "Cannot decode the BMP picture"},
        {"text.png", {'h', 'e', 'l', 'l', 'o', '\n'}, "Cannot decode the PNG picture"},
        {"cut-jpeg-named.png",
         {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)},
         "Premature end of JPEG file"},
        {"huge.jpg", WithJpegSize(jpeg, 65000, 65000), huge},
        {"huge.png", PngHeaderOnly(100000, 100000), huge},
        {"huge.bmp", BmpHeaderOnly(100000, -100000), huge},
        {"huge.tif", TiffHeaderOnly(100000, 100000), huge},
        {"huge.TIF", TiffHeaderOnly(100000, 100000), huge},
        {"zero.tif", TiffHeaderOnly(0, 5), "Unable to open file"},
        {"no-rows.tif", TiffHeaderOnly(5, 0), "Unable to open file"},
    };
    for (const TBadCase& c : cases) {
        const std::string message = ErrorOf(folder.Write(c.Name, c.Bytes));
        EXPECT_NE(message.find(c.ExpectedInMessage), std::string::npos) << c.Name << ": " << message;
    }
    EXPECT_EQ(ErrorOf(folder / "folder.jpg"),
              "Cannot read file '" + (folder / "folder.jpg") + "': it is a folder");
    EXPECT_NE(ErrorOf(folder / "missing.png").find("No such file"), std::string::npos);
}

// Opening a named pipe would wait for a writer that never comes; it must fail at once instead.
TEST(PictureReader, ANamedPipeFailsWithoutWaiting) {
    TTempFolder folder;
    const std::string pipe = folder / "p.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The read runs on its own thread so that a blocked open can be noticed. The path is captured
    // by reference and declared before the future, so it outlives the thread.
    auto message = std::async(std::launch::async, [&] { return ErrorOf(pipe); });
    if (message.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        // The destructor of a future from std::async waits for its thread, so leaving the test
        // with the open still blocked would hang. With O_NONBLOCK this open does not wait either:
        // it succeeds if a reader is waiting and fails at once if none is.
        const TUniqueFd writer(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); // lets the waiting open return
        FAIL() << "the open waited for a writer";
    }
    EXPECT_EQ(message.get(), "Cannot read file '" + pipe + "': it is not a regular file");
}

// Files from the samples folder rather than ones encoded by the tests. The sizes are fixed
// numbers, so replacing a sample means updating its entry.
TEST(PictureReader, ReadsRealCameraFilesAtFullSize) {
    struct TSample {
        const char* Name;
        int Width, Height;
    };
    for (const TSample& s :
         {TSample{"exif-org_sony-d700.jpg", 672, 512}, TSample{"tests_32-lens_data.jpeg", 200, 133},
          TSample{"shapes_lzw_palette.tif", 128, 72}}) {
        const TBitmap32 picture = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/" + s.Name, {});
        EXPECT_EQ(picture.Width(), s.Width) << s.Name;
        EXPECT_EQ(picture.Height(), s.Height) << s.Name;
    }
}
