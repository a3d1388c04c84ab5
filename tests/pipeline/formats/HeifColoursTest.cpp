// AVIF pictures decoded without libheif, converted from their samples as libheif converts them.
#include "pipeline/formats/heif/HeifDecoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/ModernFormatComparison.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace lumora;
using namespace lumora::test;

// Every sampling AV1 pictures come in, at 8 and 10 bits (Debian 12's AV1 coder writes 10 bits as 4:2:2 only), under every kind of colour description: the item's own
// (full or limited range, each matrix with its own constants, the identity, matrices libheif has no
// constants for), none (the stream's), and those libheif is left to convert (YCgCo, chromaticity-derived);
// with the item's rotation and mirror. The colours are libheif's, byte for byte.
TEST(HeifColours, Av1PicturesGiveLibheifsColoursForEveryDescription) {
    const TBitmap32 picture = GradientPicture(37, 23);
    const struct {
        const char* Name;
        THeifContent Content;
    } codings[] = {
        {"4:2:0", {.Codec = THeifCodec::Av1, .Lossless = false}},
        {"4:2:2 10 bits", {.Codec = THeifCodec::Av1, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"4:4:4 turned", {.Codec = THeifCodec::Av1, .Orientation = 7}},
        {"4:2:2 10 bits turned",
         {.Codec = THeifCodec::Av1, .Orientation = 8, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"4:2:0 turned", {.Codec = THeifCodec::Av1, .Orientation = 6, .Lossless = false}},
    };
    const struct {
        const char* Name;
        std::optional<THeifColourDescription> Description;
    } descriptions[] = {
        {"as written", THeifColourDescription{2, 6, true}},
        {"limited range", THeifColourDescription{2, 6, false}},
        {"BT.709", THeifColourDescription{1, 1, true}},
        {"BT.2020 limited", THeifColourDescription{9, 9, false}},
        {"SMPTE 240", THeifColourDescription{1, 7, true}},
        {"identity", THeifColourDescription{1, 0, true}},
        {"identity limited", THeifColourDescription{1, 0, false}},
        {"unknown matrix 3", THeifColourDescription{1, 3, true}},
        {"ICtCp", THeifColourDescription{9, 14, false}},
        {"YCgCo", THeifColourDescription{1, 8, true}},
        {"chromaticity-derived", THeifColourDescription{9, 12, true}},
        {"the stream's", std::nullopt},
    };
    for (const auto& coding : codings) {
        const std::vector<uint8_t> written = HeifOf(picture, coding.Content);
        for (const auto& description : descriptions) {
            const std::vector<uint8_t> file = WithColourDescription(written, description.Description);
            TBitmap32 reference;
            ASSERT_NO_THROW(reference = DecodeHeifWithLibheif(file)) << coding.Name << ", " << description.Name;
            EXPECT_TRUE(SamePixels(DecodeHeif(file), reference)) << coding.Name << ", " << description.Name;
        }
    }
}

// A stream dav1d cannot decode is refused with the reader's message, not taken to libheif.
TEST(HeifColours, AnAv1StreamThatCannotBeDecodedIsRefused) {
    std::vector<uint8_t> file = HeifOf(GradientPicture(37, 23), {.Codec = THeifCodec::Av1, .Lossless = false});
    // The coded data fills the end of the file, after the boxes that describe it.
    std::fill(file.end() - 200, file.end(), uint8_t(0xFF));
    const std::string message = ErrorText([&] { DecodeHeif(file); });
    EXPECT_NE(message.find("Cannot decode the HEIF/AVIF picture: "), std::string::npos) << message;
}
