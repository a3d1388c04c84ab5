// GIF and WebP: only the first frame is read, straight into the picture, and every size the file declares
// is held to the picture size limit before pixel memory is taken.
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/pipeline/QtReaderReference.h"

#include <gtest/gtest.h>
#include <map>

using namespace lumora;
using namespace lumora::test;

namespace {

using TBytes = std::vector<uint8_t>;

struct TPixelLimit {
    uint64_t Saved = MaxPicturePixels();
    explicit TPixelLimit(uint64_t pixels) { SetMaxPicturePixels(pixels); }
    ~TPixelLimit() { SetMaxPicturePixels(Saved); }
};

TBitmap32 Decode(const TBytes& file, const char* format) {
    return DecodePicture(file, format, {});
}

// A picture with every kind of alpha: clear, half and opaque, over colours that vary in each channel.
TBitmap32 TranslucentPicture(int width, int height) {
    TBitmap32 picture = GradientPicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t alpha = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 128 : 255;
            picture.SetPixel(x, y, (picture.Pixel(x, y) & 0x00FFFFFFu) | TColor32(alpha) << 24);
        }
    return picture;
}

TBytes WebpWithQuality(const TBitmap32& picture, int quality) {
    const QImage image = QImageOf(picture, QImage::Format_ARGB32);
    return EncodeWithQt(image, "webp", [quality](QImageWriter& writer) { writer.setQuality(quality); });
}

void AppendLe24(TBytes& out, uint32_t value) {
    for (const int shift : {0, 8, 16})
        out.push_back(uint8_t(value >> shift));
}

TBytes RiffFile(const std::vector<TBytes>& chunks) {
    TBytes body{'W', 'E', 'B', 'P'};
    for (const TBytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    TBytes file{'R', 'I', 'F', 'F'};
    AppendLe32(file, uint32_t(body.size()));
    return Joined({file, body});
}

// One frame of an animation: where it goes on the canvas and its picture, losslessly coded.
struct TWebpFrame {
    int Left = 0, Top = 0; // even: the format stores half of each
    const TBitmap32* Picture = nullptr;
};

// An animated WebP of the given canvas, with the alpha flag set so that the canvas starts transparent.
TBytes AnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<TWebpFrame>& frames) {
    constexpr uint8_t kAlphaFlag = 0x10, kAnimationFlag = 0x02;
    TBytes header{kAlphaFlag | kAnimationFlag, 0, 0, 0};
    AppendLe24(header, uint32_t(canvasWidth - 1));
    AppendLe24(header, uint32_t(canvasHeight - 1));
    std::vector<TBytes> chunks{RiffChunk("VP8X", header), RiffChunk("ANIM", {0, 0, 0, 0, 0, 0})};
    std::map<const TBitmap32*, TBytes> coded; // each picture coded once, however many frames show it
    for (const TWebpFrame& frame : frames) {
        auto [place, added] = coded.try_emplace(frame.Picture);
        if (added) place->second = WebpWithQuality(*frame.Picture, 100);
        const TBytes& simple = place->second;
        TBytes data;
        AppendLe24(data, uint32_t(frame.Left / 2));
        AppendLe24(data, uint32_t(frame.Top / 2));
        AppendLe24(data, uint32_t(frame.Picture->Width() - 1));
        AppendLe24(data, uint32_t(frame.Picture->Height() - 1));
        AppendLe24(data, 100); // milliseconds
        data.push_back(0);     // blend over the canvas, leave it as it is after
        data.insert(data.end(), simple.begin() + 12, simple.end()); // the coded picture's own chunk
        chunks.push_back(RiffChunk("ANMF", data));
    }
    return RiffFile(chunks);
}

// A GIF of a two-colour screen and one frame whose LZW data, five bytes, codes a single pixel of index 0:
// whole for a 1 x 1 frame, and enough for larger ones that are refused before their data is read.
TBytes GifOfScreen(uint16_t screenWidth, uint16_t screenHeight, uint16_t left, uint16_t top, uint16_t width,
                   uint16_t height, const TBytes& extensions = {}) {
    TBytes file{'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(file, screenWidth);
    AppendLe16(file, screenHeight);
    file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // a global table of two colours
    file.insert(file.end(), extensions.begin(), extensions.end());
    file.push_back(0x2C);
    for (const uint16_t value : {left, top, width, height})
        AppendLe16(file, value);
    // No local table; 2-bit codes: clear, 0, end.
    file.insert(file.end(), {0, 2, 2, 0x44, 0x01, 0, 0x3B});
    return file;
}

} // namespace

TEST(FirstFrame, WebpPixelsAreThoseQtsReaderGave) {
    const TBitmap32 opaque = GradientPicture(37, 29), translucent = TranslucentPicture(37, 29);
    const TBitmap32 second = GradientPicture(20, 10);
    struct TCase {
        const char* Name;
        TBytes File;
    };
    const TCase cases[] = {
        {"lossless", WebpWithQuality(opaque, 100)},
        {"lossy", WebpWithQuality(opaque, 80)},
        {"lossless with alpha", WebpWithQuality(translucent, 100)},
        {"lossy with alpha", WebpWithQuality(translucent, 80)},
        {"animation filling its canvas", AnimatedWebp(37, 29, {{0, 0, &opaque}, {4, 2, &second}})},
        {"animation whose first frame is inside its canvas",
         AnimatedWebp(50, 40, {{6, 4, &opaque}, {0, 0, &second}})},
    };
    for (const TCase& c : cases)
        EXPECT_TRUE(SamePixels(Decode(c.File, "webp"), ThroughQt(c.File, "webp"))) << c.Name;
}

TEST(FirstFrame, AnimatedWebpOfManyFramesGivesItsFirst) {
    const TBitmap32 first = GradientPicture(8, 8), other = TranslucentPicture(8, 8);
    std::vector<TWebpFrame> frames(20'000, TWebpFrame{0, 0, &other});
    frames.front().Picture = &first;
    EXPECT_TRUE(SamePixels(Decode(AnimatedWebp(8, 8, frames), "webp"), first));
}

TEST(FirstFrame, DeclaredSizesOverTheLimitAreRefusedWithTheLimitsMessage) {
    const TBitmap32 small = GradientPicture(37, 29), frame = GradientPicture(2, 2);
    // A comment of two sub-blocks and an application extension stand before the frame.
    const TBytes extensions{0x21, 0xFE, 3,   'a', 'b', 'c', 1,   'd', 0,   0x21, 0xFF, 11, 'N', 'E',
                            'T',  'S',  'C', 'A', 'P', 'E', '2', '.', '0', 3,    1,    0,  0,   0};
    struct TCase {
        const char* Name;
        uint64_t Limit;
        TBytes File;
        const char* Format;
        std::string Size; // as the message gives it
    };
    const TCase cases[] = {
        {"GIF screen far larger than its 1 x 1 frame", kDefaultMaxPicturePixels,
         GifOfScreen(16000, 16000, 0, 0, 1, 1), "gif", "16000 x 16000"},
        {"GIF over a limit lowered to a megapixel", 1'000'000, GifOfScreen(2000, 2000, 0, 0, 2000, 2000),
         "gif", "2000 x 2000"},
        {"animated GIF over the limit", 100, GifOf({small, small}), "gif", "37 x 29"},
        {"GIF frame over the limit behind extensions", 100, GifOfScreen(1, 1, 0, 0, 20, 20, extensions),
         "gif", "20 x 20"},
        {"GIF frame placed far out on a screen of no size", 100, GifOfScreen(0, 0, 150, 0, 1, 1), "gif",
         "151 x 1"},
        {"WebP over the limit", 100, WebpWithQuality(small, 100), "webp", "37 x 29"},
        {"WebP canvas over the limit around a small frame", kDefaultMaxPicturePixels,
         AnimatedWebp(20000, 20000, {{0, 0, &frame}}), "webp", "20000 x 20000"},
    };
    for (const TCase& c : cases) {
        const TPixelLimit scoped(c.Limit);
        const std::string message = ErrorText([&] { Decode(c.File, c.Format); });
        EXPECT_NE(message.find("picture size limit"), std::string::npos) << c.Name << ": " << message;
        EXPECT_NE(message.find(c.Size), std::string::npos) << c.Name << ": " << message;
    }
}

TEST(FirstFrame, AGifFrameSmallerThanItsScreenStaysOnTheScreen) {
    // Index 0 is black, the background: the screen is black, and opaque where no frame was drawn.
    const TBitmap32 picture = Decode(GifOfScreen(6, 4, 2, 1, 1, 1), "gif");
    ASSERT_EQ(picture.Width(), 6);
    ASSERT_EQ(picture.Height(), 4);
    EXPECT_EQ(picture.Pixel(5, 3), Color32(0, 0, 0));
}

TEST(FirstFrame, DamagedWebpSaysSo) {
    const TBitmap32 frame = GradientPicture(4, 4);
    TBytes misplaced = AnimatedWebp(8, 8, {{4, 4, &frame}});
    misplaced[12 + 8 + 10 + 8 + 6 + 8] = 3; // the first frame's left edge moves to 6: it sticks out
    struct TCase {
        const char* Name;
        TBytes File;
    };
    const TCase cases[] = {
        {"not a RIFF file", TBytes{'G', 'I', 'F', '8', '9', 'a'}},
        {"frame sticking out of its canvas", misplaced},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorText([&] { Decode(c.File, "webp"); }).rfind("Cannot decode the WEBP picture", 0), 0u)
            << c.Name;
}
