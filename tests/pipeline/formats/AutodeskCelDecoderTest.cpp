/*
 * Checks the cel decoder with files that CelBytes makes from a small bitmap, and with one real
 * sample. The decoded pixels must match the drawn ones as far as a 6-bit palette allows. The
 * failure test damages one header field or the length of a good file at a time and compares the
 * message.
 */
#include "pipeline/formats/AutodeskCelDecoder.h"

#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Levels of 6 bits come back spread over 8: 0 stays 0, 63 becomes 255.
constexpr uint8_t Expand(uint8_t c) {
    // The two low bits are dropped and filled with the two top bits: 130 stays 130, 64 becomes 65
    // and 1 becomes 0.
    return uint8_t(((c >> 2) << 2) | (c >> 6));
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ErrorText([&] { DecodeAutodeskCel(bytes); });
}

} // namespace

TEST(AutodeskCelDecoder, ReadsPaletteAndPixelsFromTheTopOpaque) {
    TBitmap32 picture;
    picture.SetSize(3, 2);
    const TColor32 colours[] = {Color32(255, 0, 0), Color32(0, 255, 255),   Color32(130, 64, 1),
                                Color32(0, 0, 0),   Color32(255, 255, 255), Color32(255, 0, 0)};
    for (int i = 0; i < 6; ++i)
        picture.SetPixel(i % 3, i / 3, colours[i]);
    // The extension picks the decoder whatever its case, and all three must give the same picture.
    for (const char* extension : {"cel", "pic", "CEL"}) {
        const TBitmap32 decoded = DecodePicture(CelBytes(picture), extension, {});
        ASSERT_EQ(decoded.Width(), 3);
        ASSERT_EQ(decoded.Height(), 2);
        for (int i = 0; i < 6; ++i) {
            const TColor32 c = colours[i];
            EXPECT_EQ(decoded.Pixel(i % 3, i / 3),
                      Color32(Expand(RedComponent(c)), Expand(GreenComponent(c)), Expand(BlueComponent(c))))
                << extension << " pixel " << i;
        }
    }
}

TEST(AutodeskCelDecoder, ReadsARealCel) {
    const TBitmap32 cel = ReadPicture(std::string(LUMORA_SAMPLES_DIR) + "/ZIN.CEL", {});
    EXPECT_EQ(cel.Width(), 6);
    EXPECT_EQ(cel.Height(), 6);
    EXPECT_EQ(AlphaComponent(cel.Pixel(3, 3)), 255);
}

TEST(AutodeskCelDecoder, BadFilesFailWithAClearMessage) {
    TBitmap32 picture;
    picture.SetSize(2, 2);
    const std::vector<uint8_t> cel = CelBytes(picture);
    std::vector<uint8_t> badMagic = cel;
    badMagic[0] = 0;
    std::vector<uint8_t> sixteenBits = cel;
    sixteenBits[10] = 16;
    std::vector<uint8_t> compressed = cel;
    compressed[11] = 1;
    std::vector<uint8_t> sizeLies = cel;
    // Sizes are stored low byte first, so the width of 2 becomes 0x1002, which is 4098.
    sizeLies[3] = 0x10;
    std::vector<uint8_t> huge = cel;
    huge[2] = huge[3] = huge[4] = huge[5] = 0xFF;

    const std::string prefix = "Cannot decode the Autodesk Animator picture: ";
    EXPECT_EQ(ErrorOf(badMagic), prefix + "the file does not start with the Animator cel magic number");
    EXPECT_EQ(ErrorOf(sixteenBits), prefix + "16 bits per pixel are not supported (8 are)");
    EXPECT_EQ(ErrorOf(compressed), prefix + "compression type 1 is not supported");
    // The 3 bytes at byte 98 would run to byte 101, one more than the 100 kept.
    EXPECT_EQ(ErrorOf({cel.begin(), cel.begin() + 100}),
              prefix + "the file is cut short (it ends at byte 100; 3 bytes were expected at byte 98)");
    EXPECT_EQ(ErrorOf({cel.begin(), cel.end() - 1}), prefix + "the file is too short for its 2 x 2 pixels");
    EXPECT_EQ(ErrorOf(sizeLies), prefix + "the file is too short for its 4098 x 2 pixels");
    // A picture of 65535 x 65535 pixels hits the size limit; only the limit's name is looked for
    // here.
    EXPECT_NE(ErrorOf(huge).find("MaxPicturePixels"), std::string::npos);
}
