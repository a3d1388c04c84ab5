/*
 * Checks the TIFF loader against files that libtiff writes into a temporary folder. WriteTiff
 * draws an RGB pattern from SampleAt in a given layout and codec; the first test reads it back
 * through ReadPicture and compares the size and a few pixels with the same formula. The second
 * test writes a JPEG file, damages its first strip on disk and expects reading to fail with an
 * exact message.
 */
#include "pipeline/formats/TiffLoader.h"

#include "ErrorText.h"
#include "pipeline/formats/PictureReader.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <tiffio.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Name appears in failure messages. BitsPerSample must be a multiple of 8, because WriteTiff fills
// whole bytes.
struct TTiffKind {
    const char* Name;
    uint16_t Compression;
    bool Tiled;
    bool SeparatePlanes;
    uint16_t BitsPerSample;
};

// unique_ptr does not call this for a null pointer, so a failed open never reaches TIFFClose.
struct TTiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The 8-bit value of one sample; a uniform picture, the most a codec can shrink, when uniform is set.
uint8_t SampleAt(int x, int y, int sample, bool uniform) {
    // Wraps at 256: x 36, y 20, sample 2 gives 252 + 60 + 160 = 472, stored as 216. Column, row
    // and sample weigh differently, so swapped channels or a flipped picture change the values.
    return uniform ? 90 : uint8_t(x * 7 + y * 3 + sample * 80);
}

// An RGB TIFF written by libtiff itself, so the reader meets each layout and codec as real files have them.
void WriteTiff(const std::string& path, const TTiffKind& kind, int width, int height, bool uniform) {
    // The file is complete once this pointer closes it on return, so callers may read it straight
    // after the call. A failed ASSERT leaves this function, not the test that called it.
    const std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFOpen(path.c_str(), "w"));
    ASSERT_TRUE(tiff);
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, kind.BitsPerSample);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                 uint16_t(kind.SeparatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, kind.Compression);
    if (kind.Tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(16));
    } else {
        // A height of 21 gives one strip of 16 rows and a last one of 5.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    }
    // The number of samples side by side for one pixel in a buffer, not the number of planes in
    // the file: 1 when the planes are apart, 3 when they are interleaved.
    const int planes = kind.SeparatePlanes ? 1 : 3;
    const int bytes = kind.BitsPerSample / 8;
    // Writes the samples of the area starting at (left, top) into buffer, row by row of rowWidth pixels.
    const auto fill = [&](std::vector<uint8_t>& buffer, int left, int top, int rowWidth, int plane) {
        // Finds the pixel from the sample's place in the buffer. In an interleaved tile, sample 50
        // belongs to pixel 50 / 3 = 16, which is column 0 of row 1, and is its sample 50 % 3 = 2.
        for (size_t i = 0; i < buffer.size() / size_t(bytes); ++i) {
            const int x = left + int(i / size_t(planes)) % rowWidth;
            const int y = top + int(i / size_t(planes)) / rowWidth;
            const uint8_t value =
                SampleAt(x, y, kind.SeparatePlanes ? plane : int(i % size_t(planes)), uniform);
            // Equal bytes also make a 16-bit sample the same in either byte order.
            for (int b = 0; b < bytes; ++b)
                buffer[i * size_t(bytes) + size_t(b)] = value; // 16 bits: value * 257
        }
    };
    // Interleaved files go through once, as plane 0.
    for (uint16_t plane = 0; plane < (kind.SeparatePlanes ? 3 : 1); ++plane) {
        if (kind.Tiled) {
            std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
            for (int y = 0; y < height; y += 16)
                for (int x = 0; x < width; x += 16) {
                    // The whole tile gets the pattern, including the part beyond the right and
                    // bottom edges of the picture.
                    fill(tile, x, y, 16, plane);
                    ASSERT_GE(TIFFWriteEncodedTile(t, TIFFComputeTile(t, uint32_t(x), uint32_t(y), 0, plane),
                                                   tile.data(), tmsize_t(tile.size())),
                              0);
                }
        } else {
            std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
            for (int y = 0; y < height; ++y) {
                fill(row, 0, y, width, plane);
                ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(y), plane), 1);
            }
        }
    }
}

} // namespace

// The checks made before the pixels are allocated never refuse a sound file, however far its codec shrinks
// it, and the pixels arrive upright in every layout.
TEST(TiffLoader, ReadsWhatLibtiffWritesInEveryLayoutAndCodec) {
    const std::vector<TTiffKind> kinds = {
        {"plain strips", COMPRESSION_NONE, false, false, 8},
        {"plain tiles, planes apart", COMPRESSION_NONE, true, true, 8},
        {"16-bit strips", COMPRESSION_NONE, false, false, 16},
        {"LZW strips", COMPRESSION_LZW, false, false, 8},
        {"LZW tiles", COMPRESSION_LZW, true, false, 8},
        {"Deflate strips, planes apart", COMPRESSION_ADOBE_DEFLATE, false, true, 8},
        {"PackBits strips", COMPRESSION_PACKBITS, false, false, 8},
        {"JPEG strips", COMPRESSION_JPEG, false, false, 8},
        {"JPEG tiles", COMPRESSION_JPEG, true, false, 8},
        {"ZSTD strips", COMPRESSION_ZSTD, false, false, 8},
        {"LZMA strips", COMPRESSION_LZMA, false, false, 8},
    };
    TTempFolder folder;
    for (const TTiffKind& kind : kinds) {
        // Codecs are optional when libtiff is built, so a missing one is skipped instead of
        // failing the test.
        if (!TIFFIsCODECConfigured(kind.Compression)) continue;
        const bool lossy = kind.Compression == COMPRESSION_JPEG;
        // 37 x 21 is no multiple of 16 and leaves partial tiles at both edges. The uniform picture
        // holds 640 * 480 * 3 = 921600 bytes of samples, which most codecs here store in very
        // little.
        for (const auto& [width, height, uniform] : {std::tuple{37, 21, false}, std::tuple{640, 480, true}}) {
            const std::string what = std::string(kind.Name) + (uniform ? ", uniform" : "");
            // One path serves all rounds, each overwriting the file of the round before.
            const std::string path = folder / "kind.tif";
            WriteTiff(path, kind, width, height, uniform);
            TBitmap32 picture;
            ASSERT_EQ(ErrorText([&] { picture = ReadPicture(path, {}); }), "(no error)") << what;
            ASSERT_EQ(picture.Width(), width) << what;
            ASSERT_EQ(picture.Height(), height) << what;
            // Both ends of the top row and a pixel of the bottom row tell a flipped or mirrored
            // picture apart: in the small picture their red values are 0, 252 and 95.
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{5, height - 1}}) {
                const TColor32 pixel = picture.Pixel(x, y);
                const int channels[] = {RedComponent(pixel), GreenComponent(pixel), BlueComponent(pixel)};
                // Zero tolerance holds for 16 bits too, since value * 257 comes back to exactly
                // value in 8 bits. JPEG is lossy and gets a margin of 12.
                for (int s = 0; s < 3; ++s)
                    EXPECT_NEAR(channels[s], SampleAt(x, y, s, uniform), lossy ? 12 : 0)
                        << what << " at " << x << ", " << y << " sample " << s;
            }
        }
    }
}

// libjpeg only warns when a strip's data stops early and fills the rest with grey; that is a damaged picture.
TEST(TiffLoader, AJpegStripThatStopsEarlyFailsThoughLibjpegOnlyWarns) {
    TTempFolder folder;
    const std::string path = folder / "jpeg.tif";
    WriteTiff(path, {"JPEG strips", COMPRESSION_JPEG, false, false, 8}, 37, 21, false);
    uint64_t offset = 0, bytes = 0;
    {
        // Opened just to learn where strip 0 lies in the file, and closed again before the bytes
        // are changed.
        const std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFOpen(path.c_str(), "r"));
        ASSERT_TRUE(tiff);
        offset = TIFFGetStrileOffset(tiff.get(), 0);
        bytes = TIFFGetStrileByteCount(tiff.get(), 0);
    }
    // Keeps the mark inside the strip: with 101 bytes it would land on bytes 75 and 76.
    ASSERT_GT(bytes, 100u);
    std::vector<uint8_t> file = ReadAll(path);
    const size_t end = size_t(offset + bytes * 3 / 4); // well inside the coded data, past the headers
    // The bytes are overwritten, not removed, so the strip's offset and byte count still fit the
    // file and the damage shows only when the JPEG data is decoded.
    file[end] = 0xFF;
    file[end + 1] = 0xD9; // an end-of-image mark, early
    // The part after the colon is libjpeg's own warning text, so this also checks that the warning
    // reaches the user as an error.
    EXPECT_EQ(ErrorText([&] { ReadPicture(folder.Write("damaged.tif", file), {}); }),
              "Cannot decode the TIFF picture: Corrupt JPEG data: premature end of data segment");
}
