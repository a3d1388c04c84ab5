/*
 * Feeds cut, corrupted and hand-made picture files to DecodePicture and checks that each ends in a
 * picture within the pixel limit or in an error that says why. The first two tests take small
 * valid files from Fixtures() and damage them byte by byte or at random, accepting either outcome;
 * the later ones build PNG, icon and JPEG streams whose fault is known and look for its text in
 * the message. All the input is built in memory. The pixel limit is shared by the whole process,
 * so the test that lowers it puts it back.
 */
#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/formats/jpeg/JpegScans.h"
#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

struct TFixture {
    const char* Extension;
    std::vector<uint8_t> Bytes;
};

// The truncation test decodes each of these files once for every byte it holds, and the corruption
// test 300 times, so a larger picture here multiplies the running time of both.
std::vector<TFixture> Fixtures() {
    TBitmap32 picture;
    picture.SetSize(5, 3);
    // Every value fits its byte: red reaches 4 * 50 = 200, green 2 * 100 = 200, and alpha runs
    // from 0 to 4 * 2 = 8. The first row and column are fully transparent, so formats with alpha
    // carry that case as well.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.SetPixel(
                x, y, Color32(uint8_t(x * 50), uint8_t(y * 100), uint8_t(x == y ? 255 : 0), uint8_t(x * y)));
    QImage icon(3, 3, QImage::Format_ARGB32);
    icon.fill(QColor(1, 2, 3, 100));
    return {
        {"tga", TargaBytes(picture, 1, 8, false)},
        {"tga", TargaBytes(picture, 2, 32, true)},
        {"tga", TargaBytes(picture, 9, 8, true)},
        {"tga", TargaBytes(picture, 10, 16, false)},
        {"tga", TargaBytes(picture, 11, 8, false)},
        {"rgb", SgiBytes(picture, 4, 2, true)},
        {"rgb", SgiBytes(picture, 3, 1, false)},
        {"bw", SgiBytes(picture, 1, 1, true)},
        {"cel", CelBytes(picture)},
        {"wmf", ShapesWmf()},
        {"emf", ShapesEmf()},
        {"ico", EncodeWithQt(icon, "ico")},
        {"heic", HeifOf(picture, {.Alpha = true})},
        {"avif", HeifOf(picture, {.Codec = THeifCodec::Av1})},
        {"webp", WebpOf(picture)},
        {"gif", GifOf({picture})},
    };
}

// A decoded picture never holds more pixels than the limit; everything else is an error with a message.
void DecodeOrFailCleanly(const std::vector<uint8_t>& bytes, const char* extension, const std::string& what) {
    try {
        const TBitmap32 decoded = DecodePicture(bytes, extension, {});
        // Both sides are widened before the multiplication, as the product of two int sizes could
        // overflow.
        EXPECT_LE(uint64_t(decoded.Width()) * uint64_t(decoded.Height()), MaxPicturePixels()) << what;
    } catch (const ELumoraError& error) {
        // An ELumoraError is the one accepted failure: another exception type leaves this function
        // and fails the test. The length check turns down an empty or one-word message.
        EXPECT_GT(std::string(error.what()).size(), 20u) << what;
    }
}

} // namespace

TEST(PictureFormatsRobustness, EveryFileCutAtEveryByteFailsCleanlyOrDrawsWhatItHas) {
    for (const TFixture& fixture : Fixtures()) {
        // Length 0 is the empty file, and the loop stops one byte short of the whole one, so each
        // input here lacks something.
        for (size_t length = 0; length < fixture.Bytes.size(); ++length) {
            const std::vector<uint8_t> cut(fixture.Bytes.begin(),
                                           fixture.Bytes.begin() + std::ptrdiff_t(length));
            DecodeOrFailCleanly(cut, fixture.Extension,
                                std::string(fixture.Extension) + " cut at " + std::to_string(length));
        }
    }
}

TEST(PictureFormatsRobustness, CorruptedBytesFailCleanly) {
    uint32_t state = 12345; // a fixed sequence, so a failure always comes back the same
    // A linear congruential generator that relies on unsigned wrap-around. Multiplier and
    // increment are both odd, so the lowest bit of the state merely alternates; the shift drops
    // the low bits, which would make a poor index or value.
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // The state runs on from one fixture to the next, so adding a fixture or changing the number
    // of rounds gives different damage to those that follow.
    for (const TFixture& fixture : Fixtures()) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = fixture.Bytes;
            const int changes = 1 + int(next() % 4);
            // The right side of the assignment is evaluated first, so the value is drawn before
            // the position. Positions may repeat and a value may equal the old one: a round alters
            // at most four bytes.
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = uint8_t(next());
            DecodeOrFailCleanly(bytes, fixture.Extension,
                                std::string(fixture.Extension) + " round " + std::to_string(round));
        }
    }
}

namespace {

std::vector<uint8_t> ProgressiveJpeg(int width = 48, int height = 32) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImage picture(width, height, QImage::Format_RGB32);
    // At 48 x 32 the colours stay below 256 (31 * 8 = 248). In taller pictures they pass it, and
    // qRgb keeps the low eight bits, so the gradient starts again.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 5, y * 8, (x + y) * 3));
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture)) throw std::runtime_error("Qt cannot write the fixture");
    return {buffer.data().begin(), buffer.data().end()};
}

// The stream with its last scan, header and data, repeated to make `total` scans in all.
std::vector<uint8_t> WithLastScanRepeated(const std::vector<uint8_t>& jpeg, size_t total) {
    const std::vector<uint8_t> sos{0xFF, 0xDA};
    // Within coded data a 0xFF byte is followed by a stuffed zero or a restart marker, so the last
    // FF DA found is the header of the last scan.
    const auto last = std::find_end(jpeg.begin(), jpeg.end(), sos.begin(), sos.end());
    // The final two bytes are the end-of-image marker. It is left out of the copied scan and of
    // the output, then appended once after the repeats.
    const std::vector<uint8_t> scan(last, jpeg.end() - 2);
    std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
    // Counting starts from the scans already there, so a stream that has `total` or more comes
    // back with none added.
    for (size_t scans = CountJpegScans(jpeg); scans < total; ++scans)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The entropy-coded data of the only scan cut in half, then the end-of-image marker.
std::vector<uint8_t> WithScanDataHalved(const std::vector<uint8_t>& jpeg) {
    const std::vector<uint8_t> sos{0xFF, 0xDA};
    const auto scan = std::search(jpeg.begin(), jpeg.end(), sos.begin(), sos.end());
    const auto cut = scan + (jpeg.end() - scan) / 2;
    return Joined({{jpeg.begin(), cut}, {0xFF, 0xD9}});
}

// A 2 x 2 grey PNG whose image data holds the given rows (a filter byte and two samples each).
std::vector<uint8_t> GreyPng(const std::vector<uint8_t>& rows) {
    // The header says two rows whatever is passed. A whole picture takes 2 * (1 + 2) = 6 bytes;
    // fewer give image data that ends early.
    return PngFile({PngIhdr(2, 2, 8, 0, false), PngChunk("IDAT", ZlibBytes(rows)), PngChunk("IEND", {})});
}

// An icon's bitmap header counts the rows of the colours and of the mask together, so the height
// passed is twice the picture's: 4 and 8 describe a 4 x 4 icon.
std::vector<uint8_t> BitmapIconHeader(int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    for (const uint32_t value : {40u, uint32_t(width), uint32_t(height)})
        AppendLe32(out, value);
    AppendLe16(out, 1);
    AppendLe16(out, 32);
    // Zeros fill the rest of the 40-byte header and 16 bytes after it, where a 4 x 4 picture at 32
    // bits needs 64.
    out.resize(40 + 16, 0);
    return out;
}

} // namespace

// Each hostile or broken file is refused with its reason before anything large is allocated; the legal
// ones beside them decode.
TEST(PictureFormatsRobustness, CraftedFilesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> greyPng = GreyPng({0, 10, 20, 0, 30, 40});
    // The chunk length is big-endian: 0x40000000 is 1073741824. The stream ends right after the
    // chunk type, so no byte of the declared data is there.
    const std::vector<uint8_t> itxt =
        Joined({PngFile({PngIhdr(1, 1, 8, 2, false)}), {0x40, 0, 0, 0, 'i', 'T', 'X', 't'}});
    std::vector<uint8_t> badData = greyPng;
    // The last 2 steps over the zlib header to the compressed data. The chunk's CRC is left as it
    // was and no longer matches either, so the case expects just the start of the message.
    badData[8 + 25 + 8 + 2] ^=
        0x55; // inside the IDAT data, after the IHDR chunk and the IDAT length and type
    std::vector<uint8_t> badCrc = greyPng;
    badCrc[greyPng.size() - 12 - 1] ^= 0x55; // the last byte of IDAT, before the 12 of IEND
    const std::vector<uint8_t> icon = IconHolding(greyPng);
    const std::vector<uint8_t> baseline = EncodeJpeg(GradientPicture(40, 24));
    const std::vector<uint8_t> progressive = ProgressiveJpeg();
    const std::string limit = "exceed the picture size limit (MaxPicturePixels)";
    struct TCase {
        const char* Name;
        const char* Extension;
        std::vector<uint8_t> Bytes;
        std::string Expected; // part of the message, or "(no error)"
    };
    // Two of the cuts are exact. Taking 16 bytes off the PNG removes the 12 of IEND and the 4 of
    // the IDAT checksum; the first 22 bytes of the icon are its 6-byte header and one 16-byte
    // directory entry.
    const TCase cases[] = {
        {"iTXt declaring 1 GiB", "png", itxt,
         "Cannot decode the PNG picture: the iTXt chunk declares 1073741824 bytes, but only 0 remain in the "
         "file"},
        {"IHDR over the pixel limit", "png", PngHeaderOnly(20000, 20000), "20000 x 20000 pixels " + limit},
        {"IHDR of zero width", "png", PngHeaderOnly(0, 3), "invalid picture size 0 x 3"},
        {"a chunk before IHDR", "png", PngFile({PngChunk("tEXt", {'a', 0, 'b'}), PngIhdr(1, 1, 8, 0, false)}),
         "does not begin with one IHDR chunk"},
        {"IDAT cut short", "png", {greyPng.begin(), greyPng.end() - 16}, "the IDAT chunk declares"},
        {"image data one row short", "png", GreyPng({0, 10, 20}),
         "Cannot decode the PNG picture: Not enough image data"},
        {"damaged image data", "png", badData, "Cannot decode the PNG picture: "},
        {"IDAT with a wrong CRC", "png", badCrc, "Cannot decode the PNG picture: IDAT: CRC error"},
        {"whole grey picture", "png", greyPng, "(no error)"},
        {"icon of a PNG over the pixel limit", "ico", IconHolding(PngHeaderOnly(20000, 20000)), limit},
        {"icon of a PNG declaring a 1 GiB chunk", "ico", IconHolding(itxt),
         "the iTXt chunk declares 1073741824"},
        {"icon of a bitmap over the pixel limit", "ico", IconHolding(BitmapIconHeader(20000, 40000)),
         "20000 x 20000 pixels " + limit},
        {"icon of a bitmap cut short", "ico", IconHolding(BitmapIconHeader(4, 8)),
         "Cannot decode the ICO picture: the file is too short for its 4 x 4 pixels"},
        {"icon whose picture is missing",
         "ico",
         {icon.begin(), icon.begin() + 22},
         "Cannot decode the ICO picture"},
        {"icon of a whole PNG", "ico", icon, "(no error)"},
        {"JPEG declaring 15000 x 15000", "jpg", WithJpegSize(baseline, 15000, 15000),
         "JPEG error: the data is cut short: a 15000 x 15000 picture needs at least"},
        {"JPEG scan data cut, end marker kept", "jpg", WithScanDataHalved(baseline),
         "premature end of data segment"},
        {"progressive JPEG of 101 scans", "jpg", WithLastScanRepeated(progressive, 101),
         "JPEG error: the picture holds 101 scans, more than the 100"},
        {"progressive JPEG", "jpg", progressive, "(no error)"},
    };
    for (const TCase& c : cases) {
        const std::string message = ErrorText([&] { DecodePicture(c.Bytes, c.Extension, {}); });
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
}

// A progressive JPEG needs libjpeg's whole-picture buffer besides its tables: a picture just within a low
// pixel limit must still decode, one pixel over it must not.
TEST(PictureFormatsRobustness, ProgressiveJpegAtALowPixelLimit) {
    struct TPixelLimit {
        // Member initialisers run before the constructor's body, so this holds the limit from
        // before the change.
        uint64_t Saved = MaxPicturePixels();
        explicit TPixelLimit(uint64_t pixels) { SetMaxPicturePixels(pixels); }
        ~TPixelLimit() { SetMaxPicturePixels(Saved); }
    };
    // 8 * 256 = 2048 pixels: a limit of 2048 admits the picture and 2047 refuses it.
    const std::vector<uint8_t> progressive = ProgressiveJpeg(8, 256);
    for (const auto& [limit, expected] :
         {std::pair<uint64_t, std::string>{8 * 256, "(no error)"},
          {8 * 256 - 1, "exceed the picture size limit (MaxPicturePixels)"}}) {
        // It needs a name: an unnamed object would restore the limit at the end of this statement,
        // before the decoding.
        const TPixelLimit scoped(limit);
        const std::string message = ErrorText([&] { DecodePicture(progressive, "jpg", {}); });
        EXPECT_NE(message.find(expected), std::string::npos) << limit << ": " << message;
    }
}
