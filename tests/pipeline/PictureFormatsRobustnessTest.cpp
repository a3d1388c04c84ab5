/*
 * Feeds damaged picture files to DecodePicture and checks that each one either decodes within the
 * pixel limit or throws ELumoraError. One set of small valid files supplies both tests: the first
 * cuts every file at each length, the second overwrites random bytes. Both hand the damaged bytes
 * to the same check.
 */
#include "FormatFixtures.h"
#include "PictureFixtures.h"
#include "pipeline/LumoraError.h"
#include "pipeline/PictureLimits.h"
#include "pipeline/PictureReader.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

struct TFixture {
    const char* Extension;
    std::vector<uint8_t> Bytes;
};

// The picture is only 5 x 3, which keeps the files short; the cutting test decodes each file once
// for every byte it has. Alpha varies too, from 0 to 8.
std::vector<TFixture> Fixtures() {
    TBitmap32 picture;
    picture.SetSize(5, 3);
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
    };
}

// A decoded picture never holds more pixels than the limit; everything else is an error with a message.
void DecodeOrFailCleanly(const std::vector<uint8_t>& bytes, const char* extension, const std::string& what) {
    // Only ELumoraError is caught, so an exception of another type leaves the helper and fails the
    // test. The sizes are widened to 64 bits before multiplying so that the product cannot
    // overflow an int. An error must also carry a message of more than 20 characters.
    try {
        const TBitmap32 decoded = DecodePicture(bytes, extension, {});
        EXPECT_LE(uint64_t(decoded.Width()) * uint64_t(decoded.Height()), MaxPicturePixels()) << what;
    } catch (const ELumoraError& error) {
        EXPECT_GT(std::string(error.what()).size(), 20u) << what;
    }
}

} // namespace

TEST(PictureFormatsRobustness, EveryFileCutAtEveryByteFailsCleanlyOrDrawsWhatItHas) {
    for (const TFixture& fixture : Fixtures()) {
        // Starts with an empty file and stops one byte short of the whole one.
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
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a few steps, so the lowest eight are
        // dropped. The multiplication wraps at 32 bits, which is well defined for unsigned values.
        return state >> 8;
    };
    // The sequence runs on from one fixture to the next, so adding or reordering fixtures changes
    // the damage done to those after it.
    for (const TFixture& fixture : Fixtures()) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = fixture.Bytes;
            const int changes = 1 + int(next() % 4);
            // Two changes may hit the same byte, or write the value already there, so a round can
            // alter fewer bytes than it counts.
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = uint8_t(next());
            DecodeOrFailCleanly(bytes, fixture.Extension,
                                std::string(fixture.Extension) + " round " + std::to_string(round));
        }
    }
}
