/*
 * Writes a small picture with known colours as SGI bytes in memory, decodes them and compares each
 * pixel with what the chosen channel count can hold. SgiPicture supplies the pixels, SgiBytes
 * turns them into a file and Expected works out the colours that should come back. The failure
 * test cuts good files short or overwrites a few of their bytes, then compares the message that
 * ErrorOf brings back. The extension check and the sample files go through DecodePicture and
 * ReadPicture, so they cover the choice of reader too.
 */
#include "pipeline/formats/SgiDecoder.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

TBitmap32 SgiPicture() {
    TBitmap32 picture;
    picture.SetSize(3, 2);
    const TColor32 colours[] = {Color32(255, 0, 0, 0),     Color32(0, 255, 0, 50),
                                Color32(0, 0, 255, 100),   Color32(10, 20, 30, 150),
                                Color32(200, 100, 0, 200), Color32(7, 77, 177, 255)};
    for (int i = 0; i < 6; ++i)
        picture.SetPixel(i % 3, i / 3, colours[i]);
    return picture;
}

// One or two channels hold a single grey, taken from green, and only two or four channels carry
// alpha; otherwise the pixel is opaque. Color32(10, 20, 30, 150) becomes 20, 20, 20 with alpha 255
// for one channel, the same grey with alpha 150 for two, and 10, 20, 30 with alpha 255 for three.
TColor32 Expected(TColor32 c, int channels) {
    const uint8_t alpha = channels == 2 || channels == 4 ? AlphaComponent(c) : 255;
    if (channels <= 2) return Color32(GreenComponent(c), GreenComponent(c), GreenComponent(c), alpha);
    return Color32(RedComponent(c), GreenComponent(c), BlueComponent(c), alpha);
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ErrorText([&] { DecodeSgi(bytes); });
}

} // namespace

TEST(SgiDecoder, ReadsOneToFourChannelsOfEightAndSixteenBitsVerbatimAndRunLength) {
    const TBitmap32 picture = SgiPicture();
    for (int channels = 1; channels <= 4; ++channels) {
        for (int bytesPerSample : {1, 2}) {
            for (bool runLength : {false, true}) {
                // Expected takes neither the sample size nor the packing, so 16-bit samples and
                // run-length rows must give exactly the same 8-bit colours as plain bytes.
                const TBitmap32 decoded = DecodeSgi(SgiBytes(picture, channels, bytesPerSample, runLength));
                ASSERT_EQ(decoded.Width(), 3);
                ASSERT_EQ(decoded.Height(), 2);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 3; ++x)
                        EXPECT_EQ(decoded.Pixel(x, y), Expected(picture.Pixel(x, y), channels))
                            << channels << " channels, " << bytesPerSample << " bytes, run-length "
                            << runLength << ", at " << x << "," << y;
            }
        }
    }
}

TEST(SgiDecoder, BothExtensionsReachTheReader) {
    // With one channel the grey is the green value: pixel (1, 0) has green 255 and reads as white,
    // while its neighbours in that row have green 0.
    const std::vector<uint8_t> bytes = SgiBytes(SgiPicture(), 1, 1, false);
    for (const char* extension : {"bw", "rgb", "RGB"})
        EXPECT_EQ(DecodePicture(bytes, extension, {}).Pixel(1, 0), Color32(255, 255, 255)) << extension;
}

TEST(SgiDecoder, ReadsRealFiles) {
    const std::string dir = LUMORA_SAMPLES_DIR;
    const TBitmap32 hopper = ReadPicture(dir + "/hopper.rgb", {});
    EXPECT_EQ(hopper.Width(), 128);
    EXPECT_EQ(hopper.Height(), 128);
    EXPECT_EQ(AlphaComponent(hopper.Pixel(64, 64)), 255);
    const TBitmap32 rgba16 = ReadPicture(dir + "/rle-rgba16.rgb", {});
    EXPECT_EQ(rgba16.Width(), 7);
    EXPECT_EQ(rgba16.Height(), 6);
    // One pixel with alpha below 255 is enough to show that the fourth channel was not replaced by
    // opaque.
    bool someTranslucent = false;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            someTranslucent |= AlphaComponent(rgba16.Pixel(x, y)) < 255;
    EXPECT_TRUE(someTranslucent);
}

TEST(SgiDecoder, BadFilesFailWithAClearMessage) {
    const TBitmap32 picture = SgiPicture();
    const std::vector<uint8_t> verbatim = SgiBytes(picture, 3, 1, false);
    const std::vector<uint8_t> runLength = SgiBytes(picture, 3, 1, true);
    // Run-length rows follow the 512-byte header and two tables, offsets and lengths, with a
    // 4-byte entry per row of each channel: 512 + 3 x 2 x 8 = 560.
    const size_t firstRow = 512 + 3 * 2 * 8;

    std::vector<uint8_t> runPastRow = runLength;
    runPastRow[firstRow] = 0x85; // five literal samples in a row of three
    std::vector<uint8_t> repeatPastRow = runLength;
    // With the high bit clear the packet repeats one sample, here 127 times in a row of three.
    repeatPastRow[firstRow] = 0x7F;
    std::vector<uint8_t> rowOutside = runLength;
    // This is the high byte of the first row's big-endian offset, which now points about two
    // thousand million bytes into the file.
    rowOutside[512] = 0x7F;
    std::vector<uint8_t> fiveChannels = verbatim;
    fiveChannels[11] = 5;
    std::vector<uint8_t> badMagic = verbatim;
    badMagic[0] = 0;
    std::vector<uint8_t> huge = verbatim;
    // Width and height both become 65535, so the size limit must stop the picture.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;

    const std::string prefix = "Cannot decode the SGI picture: ";
    // The header read starts at byte 108 and needs 404 bytes, up to 512, so a file of 300 bytes
    // fails before any sample is looked at.
    EXPECT_EQ(ErrorOf({verbatim.begin(), verbatim.begin() + 300}),
              prefix + "the file is cut short (it ends at byte 300; 404 bytes were expected at byte 108)");
    EXPECT_EQ(ErrorOf({verbatim.begin(), verbatim.end() - 1}),
              prefix + "the file is too short for its 3 x 2 x 3 samples");
    EXPECT_NE(ErrorOf({runLength.begin(), runLength.end() - 1}).find("cut short"), std::string::npos);
    EXPECT_EQ(ErrorOf(runPastRow), prefix + "run-length data runs past the end of its row");
    EXPECT_EQ(ErrorOf(repeatPastRow), prefix + "run-length data runs past the end of its row");
    EXPECT_NE(ErrorOf(rowOutside).find("an offset points to byte"), std::string::npos);
    EXPECT_EQ(ErrorOf(fiveChannels), prefix + "5 channels are not supported (1 to 4 are)");
    EXPECT_EQ(ErrorOf(badMagic), prefix + "the file does not start with the SGI magic number");
    EXPECT_NE(ErrorOf(huge).find("MaxPicturePixels"), std::string::npos);
}
