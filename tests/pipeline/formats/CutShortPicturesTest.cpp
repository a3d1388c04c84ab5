#include "pipeline/ReadPicture.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/PictureReader.h"
#include "pipeline/formats/tiff/TiffLoader.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/support/SamePixels.h"
#include "tests/support/TempFolder.h"

#include <QImageWriter>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

std::vector<uint8_t> WithoutLast(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

// A 5 x 3 picture in which every pixel differs, so a missing row or strip shows.
TBitmap32 DistinctPicture() {
    TBitmap32 picture;
    picture.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.SetPixel(x, y,
                             Color32(uint8_t(40 * x + 10), uint8_t(70 * y + 20), uint8_t(x * y * 9), 255));
    return picture;
}

std::vector<uint8_t> LzwTiffOf(const TBitmap32& picture) {
    return EncodeWithQt(QImageOf(picture, QImage::Format_RGB32), "tiff",
                        [](QImageWriter& writer) { writer.setCompression(1); }); // LZW
}

// An SGI file that declares width x height single-byte grey samples, stored verbatim, with its data as given.
std::vector<uint8_t> SgiDeclaring(uint16_t width, uint16_t height, std::vector<uint8_t> bytes) {
    bytes[6] = uint8_t(width >> 8);
    bytes[7] = uint8_t(width);
    bytes[8] = uint8_t(height >> 8);
    bytes[9] = uint8_t(height);
    return bytes;
}

} // namespace

// Each reader compares what its headers declare with the bytes it has, before it allocates the declared
// picture; data that ends early fails the picture instead of leaving black rows, strips or a blank result.
TEST(CutShortPictures, EveryReaderFailsOnItsOwnKindOfFileCutShortOrDeclaringMoreThanItHolds) {
    const std::vector<uint8_t> twelveGreys{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> sixteen(16, 0x80);
    std::vector<uint8_t> sgiRowEndingAtOnce = SgiBytes(DistinctPicture(), 1, 1, true);
    sgiRowEndingAtOnce[512 + 3 * 8] = 0; // the first row's first count: zero ends the row

    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"strip-cut.tif", WithoutLast(GreyTiffBytes(4, 3, 1, twelveGreys), 5),
         "Cannot decode the TIFF picture: the file is cut short: strip 1 of 1 takes 12 bytes from byte 122 "
         "of "
         "a 129-byte file"},
        // libtiff finds 16 bytes too few for the strip and cuts it into rows of the length they need.
        {"raw-15000.tif", GreyTiffBytes(15000, 15000, 1, sixteen),
         "Cannot decode the TIFF picture: the file is cut short: strip 1 of 15000 takes 15000 bytes from "
         "byte "
         "122 of a 138-byte file"},
        {"lzw-15000.tif", GreyTiffBytes(15000, 15000, 5, sixteen),
         "Cannot decode the TIFF picture: the file is too short for its pixels: strip 1 of 1 holds 16 bytes "
         "where its 225000000 bytes of samples need at least 54932"},
        // Seven PackBits bytes that unpack to 6 of the 12 samples: libtiff's own complaint fails the picture.
        {"packbits-short.tif", GreyTiffBytes(4, 3, 32773, {5, 1, 2, 3, 4, 5, 6}),
         "Cannot decode the TIFF picture: Not enough data for scanline 0"},
        {"24bit-15000.bmp", BmpBytes(15000, 15000, 24, 0, 0, sixteen),
         "Cannot decode the BMP picture: the file is too short for its 15000 x 15000 pixels: they need "
         "675000000 bytes from byte 54 and the file has 70"},
        {"32bit-cut.bmp", WithoutLast(Bmp32Bytes(DistinctPicture()), 1),
         "Cannot decode the BMP picture: the file is too short for its 5 x 3 pixels: they need 60 bytes from "
         "byte 54 and the file has 113"},
        // Two runs of 4 pixels, an end of row, and no second row.
        {"rle8-cut.bmp", BmpBytes(4, 2, 8, 1, 2, {4, 1, 0, 0}),
         "Cannot decode the BMP picture: the run-length data is cut short in row 2 of 2"},
        {"rle4-15000.bmp", BmpBytes(15000, 15000, 4, 2, 2, {255, 0x11}),
         "Cannot decode the BMP picture: the run-length data is cut short in row 1 of 15000"},
        {"verbatim-15000.bw", SgiDeclaring(15000, 15000, SgiBytes(DistinctPicture(), 1, 1, false)),
         "Cannot decode the SGI picture: the file is too short for its 15000 x 15000 x 1 samples"},
        {"row-ends-early.bw", sgiRowEndingAtOnce,
         "Cannot decode the SGI picture: a run-length row ends after 0 of its 5 samples"},
    };
    TTempFolder folder;
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorText([&] { ReadPicture(folder.Write(c.Name, c.Bytes), {}); }), c.Message) << c.Name;
}

// Bytes are read once and libtiff reads only them, so a file cut at any point while it is read can only fail:
// never a picture with a strip missing.
TEST(CutShortPictures, ATiffOrBitmapCutAnywhereFailsOrComesOutWhole) {
    const TBitmap32 picture = DistinctPicture();
    std::vector<uint8_t> greys;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            greys.push_back(uint8_t(GreenComponent(picture.Pixel(x, y))));

    struct TWhole {
        const char* Extension;
        std::vector<uint8_t> Bytes;
    };
    for (const TWhole& whole :
         {TWhole{"tif", LzwTiffOf(picture)}, TWhole{"tif", GreyTiffBytes(5, 3, 1, greys)},
          TWhole{"bmp", Bmp32Bytes(picture)}}) {
        const auto decode = [&](std::span<const uint8_t> bytes) {
            if (std::string(whole.Extension) == "bmp") return DecodePicture(bytes, "bmp", {});
            TBitmap32 decoded;
            AssignBottomUp(decoded, LoadTiffBitmap(bytes, "cut.tif"));
            return decoded;
        };
        const TBitmap32 full = decode(whole.Bytes);
        for (size_t length = 0; length < whole.Bytes.size(); ++length) {
            try {
                const TBitmap32 cut = decode(std::span(whole.Bytes).first(length));
                EXPECT_TRUE(SamePixels(cut, full)) << whole.Extension << " cut at " << length;
            } catch (const ELumoraError&) {
            }
        }
    }
}
