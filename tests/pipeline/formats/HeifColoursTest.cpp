// HEIC and AVIF pictures decoded without libheif, converted from their samples as libheif converts them.
#include "pipeline/core/ParallelRows.h"
#include "pipeline/formats/heif/HeifDecoder.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/ModernFormatComparison.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace lumora;
using namespace lumora::test;

// Every sampling HEVC and AV1 pictures come in, at 8 and 10 bits (Debian 12's AV1 coder writes 10 bits as
// 4:2:2 only), under every kind of colour description: the item's own (full or limited range, each matrix
// with its own constants, the identity, matrices libheif has no constants for), none (the stream's), and
// those libheif is left to convert (YCgCo, chromaticity-derived); with the item's rotation and mirror, and
// for HEVC the clean aperture that crops the coder's padding. The colours are libheif's, byte for byte.
TEST(HeifColours, CodedPicturesGiveLibheifsColoursForEveryDescription) {
    const TBitmap32 picture = GradientPicture(37, 23);
    const struct {
        const char* Name;
        THeifContent Content;
    } codings[] = {
        {"HEVC 4:2:0", {.Lossless = false, .OldReaderWorkarounds = false}},
        {"HEVC 4:2:0 10 bits", {.BitDepth = 10, .Lossless = false, .OldReaderWorkarounds = false}},
        {"HEVC 4:2:2", {.Lossless = false, .Chroma = "422", .OldReaderWorkarounds = false}},
        {"HEVC 4:4:4 10 bits turned", {.Orientation = 6, .BitDepth = 10, .OldReaderWorkarounds = false}},
        {"HEVC 4:2:0 turned", {.Orientation = 8, .Lossless = false, .OldReaderWorkarounds = false}},
        {"AV1 4:2:0", {.Codec = THeifCodec::Av1, .Lossless = false}},
        {"AV1 4:2:2 10 bits", {.Codec = THeifCodec::Av1, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"AV1 4:4:4 turned", {.Codec = THeifCodec::Av1, .Orientation = 7}},
        {"AV1 4:2:2 10 bits turned",
         {.Codec = THeifCodec::Av1, .Orientation = 8, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"AV1 4:2:0 turned", {.Codec = THeifCodec::Av1, .Orientation = 6, .Lossless = false}},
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

// A coded item that cannot be decoded is refused with the reader's message, not taken to libheif.
TEST(HeifColours, AStreamThatCannotBeDecodedIsRefused) {
    const TBitmap32 picture = GradientPicture(37, 23);
    const auto damaged = [&](const THeifContent& content, auto damage) {
        std::vector<uint8_t> file = HeifOf(picture, content);
        // The coded data fills the end of the file, after the boxes that describe it: the damage gets the span
        // from its first byte to the end.
        const std::string mdat = "mdat";
        damage(std::search(file.begin(), file.end(), mdat.begin(), mdat.end()) + 4, file.end());
        return file;
    };
    const auto fill = [](auto data, auto end) { std::fill(data, end, uint8_t(0xFF)); };
    const auto firstLengthTooLong = [](auto data, auto) { std::fill_n(data, 4, uint8_t(0x7F)); };
    const auto emptyUnit = [](auto data, auto) { std::fill_n(data, 4, uint8_t(0)); };
    const THeifContent hevc{.Lossless = false, .OldReaderWorkarounds = false};
    const struct {
        const char* Name;
        std::vector<uint8_t> File;
        const char* Expected;
    } cases[] = {
        {"AV1 data overwritten", damaged({.Codec = THeifCodec::Av1, .Lossless = false}, fill),
         "its AV1 stream cannot be decoded"},
        {"HEVC unit longer than the data", damaged(hevc, firstLengthTooLong), "its HEVC stream is cut short"},
        {"HEVC unit of no bytes", damaged(hevc, emptyUnit), "its HEVC stream"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorText([&] { DecodeHeif(c.File); });
        EXPECT_NE(message.find(std::string("Cannot decode the HEIF/AVIF picture: ") + c.Expected), std::string::npos)
            << c.Name << ": " << message;
    }
}

// The decoded samples (dav1d's frame, or the copy of libde265's) are handed back page by page as their rows
// are converted: on pictures many pages high, split over several threads, upright or turned, every row is
// still converted from its own samples.
TEST(HeifColours, SamplesHandedBackAsTheyAreConvertedGiveLibheifsColours) {
    const TScopedRowThreads threads(3);
    const TBitmap32 picture = GradientPicture(301, 517);
    const struct {
        const char* Name;
        THeifContent Content;
    } codings[] = {
        {"AV1 4:2:0", {.Codec = THeifCodec::Av1, .Lossless = false}},
        {"AV1 4:2:0 turned", {.Codec = THeifCodec::Av1, .Orientation = 6, .Lossless = false}},
        {"AV1 4:2:2 10 bits", {.Codec = THeifCodec::Av1, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"AV1 4:2:2 10 bits turned a half",
         {.Codec = THeifCodec::Av1, .Orientation = 3, .BitDepth = 10, .Lossless = false, .Chroma = "422"}},
        {"HEVC 4:2:0", {.Lossless = false, .OldReaderWorkarounds = false}},
        {"HEVC 4:2:0 10 bits turned",
         {.Orientation = 8, .BitDepth = 10, .Lossless = false, .OldReaderWorkarounds = false}},
    };
    for (const auto& coding : codings) {
        const std::vector<uint8_t> file = HeifOf(picture, coding.Content);
        EXPECT_TRUE(SamePixels(DecodeHeif(file), DecodeHeifWithLibheif(file))) << coding.Name;
    }
}
