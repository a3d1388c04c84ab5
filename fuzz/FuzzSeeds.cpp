// Writes small valid files of every format into one folder per fuzz target, so each target starts from
// inputs that reach deep into its decoder.
#include "pipeline/exif/xmp/ExtendedXmpSplit.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/pipeline/FormatFixtures.h"
#include "tests/pipeline/MetadataFixtures.h"
#include "tests/pipeline/ModernFormatFixtures.h"
#include "tests/pipeline/PictureFixtures.h"
#include "tests/pipeline/TiffFixtures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace lumora;
using namespace lumora::test;

namespace {

using TSeeds = std::vector<std::vector<uint8_t>>;

// The factors keep each value within a byte: x reaches 4, giving 4 * 60 = 240, and y reaches 2,
// giving 2 * 120 = 240.
TBitmap32 SeedPicture() {
    TBitmap32 picture;
    picture.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.SetPixel(x, y,
                             Color32(uint8_t(x * 60), uint8_t(y * 120), x == y ? 255 : 0, uint8_t(100 + x)));
    picture.SetPixel(1, 0, picture.Pixel(0, 0)); // a run for the run-length encoders
    return picture;
}

std::vector<uint8_t> IcoSeed() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "ico").write(image);
    // Copied out because buffer, which owns the bytes, ends with this function.
    return {buffer.data().begin(), buffer.data().end()};
}

// Fields the lambda leaves unset keep TTiffLayout's defaults. TiffSeeds turns each layout into a
// 17 x 9 file.
std::vector<TTiffLayout> DeepTiffSeedLayouts() {
    const auto layout = [](uint16_t photometric, uint16_t bits, uint16_t format, uint16_t samples) {
        TTiffLayout l;
        l.Photometric = photometric;
        l.Bits = bits;
        l.Format = format;
        l.Samples = samples;
        return l;
    };
    TTiffLayout rgb16 = layout(PHOTOMETRIC_RGB, 16, SAMPLEFORMAT_UINT, 3);
    rgb16.Compression = COMPRESSION_LZW;
    rgb16.Predictor = PREDICTOR_HORIZONTAL;
    // The floating-point predictor is defined for IEEE samples only, so it goes with this layout
    // and horizontal differencing with the integer one.
    TTiffLayout float32 = layout(PHOTOMETRIC_MINISBLACK, 32, SAMPLEFORMAT_IEEEFP, 1);
    float32.Compression = COMPRESSION_ADOBE_DEFLATE;
    float32.Predictor = PREDICTOR_FLOATINGPOINT;
    float32.Tiled = true;
    TTiffLayout rgba16 = layout(PHOTOMETRIC_RGB, 16, SAMPLEFORMAT_UINT, 4);
    // RGB accounts for three of the four samples; the fourth has to be declared, here as alpha not
    // multiplied into the colours.
    rgba16.Extra = {EXTRASAMPLE_UNASSALPHA};
    rgba16.Separate = true;
    // Ten-bit samples do not end on byte boundaries: four of them take five bytes.
    TTiffLayout palette10 = layout(PHOTOMETRIC_PALETTE, 10, SAMPLEFORMAT_UINT, 1);
    palette10.Tiled = true;
    return {rgb16,
            float32,
            rgba16,
            palette10,
            layout(PHOTOMETRIC_MINISWHITE, 12, SAMPLEFORMAT_UINT, 1),
            layout(PHOTOMETRIC_RGB, 32, SAMPLEFORMAT_INT, 3),
            layout(PHOTOMETRIC_MINISBLACK, 64, SAMPLEFORMAT_IEEEFP, 1)};
}

// An interlaced GIF frame of 2-bit codes inside a larger screen, with a transparent colour: the paths the
// fixture writer's own GIFs (one full frame of 8-bit codes) leave out.
std::vector<uint8_t> InterlacedGifSeed() {
    // After the signature come the little-endian screen size, 9 x 7, and the flags: 0x81 announces
    // a global table of 2^(1 + 1) = 4 colours, which must match the twelve bytes appended next.
    std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a', 9, 0, 7, 0, 0x81, 1, 0};
    file.insert(file.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}); // four colours
    file.insert(file.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 3, 0});          // index 3 is transparent
    // The final 2 is the LZW minimum code size that opens the image data, so it must agree with
    // the 2 given to GifLzwCodes and PackGifCodes.
    file.insert(file.end(), {0x2C, 1, 0, 1, 0, 6, 0, 5, 0, 0x40, 2});    // 6 x 5 at 1,1, interlaced
    std::vector<uint8_t> indices(6 * 5);
    // The first six indices are 0, 3, 2, 1, 0, 0, so all four colours occur, the transparent one
    // included. Rows are in stream order: interlacing places the five stored rows at heights 0, 4,
    // 2, 1 and 3.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 7 + i / 5) % 4);
    const std::vector<uint8_t> data = GifSubBlocks(PackGifCodes(GifLzwCodes(indices, 2), 2));
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0x3B);
    return file;
}

// Qt's writer gives the common kinds (RGB, alpha, grey, palette, one bit; plain and LZW); the hand-made ones
// reach PackBits and a directory with its strip right after it; libtiff's own writer the samples read one by
// one (deep, packed, signed, floating point, planes apart, tiles, predictors).
TSeeds TiffSeeds(const TBitmap32& picture) {
    QImage colour(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            colour.setPixel(x, y, picture.Pixel(x, y));
    TSeeds seeds;
    for (const QImage& image :
         {colour, colour.convertToFormat(QImage::Format_RGB32),
          colour.convertToFormat(QImage::Format_Grayscale8), colour.convertToFormat(QImage::Format_Indexed8),
          colour.convertToFormat(QImage::Format_Mono)}) {
        for (int compression : {0, 1}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "tiff");
            writer.setCompression(compression);
            writer.write(image);
            seeds.emplace_back(buffer.data().begin(), buffer.data().end());
        }
    }
    const std::vector<uint8_t> greys{0, 40, 80, 120, 160, 200, 240, 20, 60, 100, 140, 180, 220, 250, 255};
    seeds.push_back(GreyTiffBytes(5, 3, 1, greys));
    // 0x0E opens a PackBits literal run of 14 + 1 = 15 bytes, so a single run holds the same greys
    // as the file above and spans all three rows.
    seeds.push_back(GreyTiffBytes(
        5, 3, 32773, {0x0E, 0, 40, 80, 120, 160, 200, 240, 20, 60, 100, 140, 180, 220, 250, 255}));
    for (TTiffLayout layout : DeepTiffSeedLayouts())
        seeds.push_back(TiffOfSamples(layout, 17, 9, [&](int x, int y, int s) {
            // Shifting a 64-bit value by 64 is undefined, so that depth gets its maximum directly.
            const uint64_t most = layout.Bits == 64 ? ~uint64_t(0) : (uint64_t(1) << layout.Bits) - 1;
            // Dividing first keeps the product within the depth, as the factor is at most 16. For
            // 16 bits, 65535 / 16 = 4095; at x = 1, y = 2, s = 1 the factor is 10 and the sample
            // 40950.
            const uint64_t value = most / 16 * uint64_t((x + 2 * y + 5 * s) % 17);
            // Floating-point samples get the bits of values from 0 to 1.
            if (layout.Format != SAMPLEFORMAT_IEEEFP) return value;
            // Sixteenths are exact in both float and double; a float's bits fill the low 32 of the
            // returned value.
            const double unit = double((x + 2 * y + 5 * s) % 17) / 16;
            return layout.Bits == 32 ? uint64_t(std::bit_cast<uint32_t>(float(unit)))
                                     : std::bit_cast<uint64_t>(unit);
        }));
    return seeds;
}

// Photos with an orientation, a profile in two chunks and XMP, in each format that carries them.
TSeeds MetadataSeeds(const TBitmap32& picture) {
    const std::vector<uint8_t> exif = OrientedExifTiff(6, 5, 3);
    const std::vector<uint8_t> profile = TestIccProfile(300);
    const std::string xmp = TestXmpPacket("seed", 3, 5, 3);
    // The JPEG below stores the second half before the first, so joining the chunks in file order
    // would scramble the profile.
    const std::vector<uint8_t> half(profile.begin(), profile.begin() + 150),
        rest(profile.begin() + 150, profile.end());
    // The iTXt prefix needs its explicit length, 17 keyword bytes + 5 = 22, because a string_view
    // made from the bare literal would stop at the first NUL. Its \1 marks the text as compressed,
    // matching ZlibBytes.
    return {
        JpegOf(picture, {JpegSegment(0xE1, ExifPayload(exif)), IccChunkSegment(2, 2, rest),
                         IccChunkSegment(1, 2, half), XmpApp1Segment(xmp)}),
        PngOf(picture, {PngChunk("eXIf", exif), PngChunk("iCCP", Joined({{'p', 0, 0}, ZlibBytes(profile)})),
                        PngChunk("iTXt", Joined({Bytes(std::string_view("XML:com.adobe.xmp\0\1\0\0\0", 22)),
                                                 ZlibBytes(Bytes(xmp))}))}),
        TiffOf(picture, 8, profile, xmp),
        HeifOf(picture, {.Orientation = 6, .ExifTiff = exif, .Profile = profile, .Xmp = xmp}),
        WebpOf(picture, {RiffChunk("ICCP", profile), RiffChunk("EXIF", exif), RiffChunk("XMP ", Bytes(xmp))}),
    };
}

// Packets that reach every path of the XMP edits: a place in every form XMP writes it, a packet that is not
// well-formed, a packet too large for one segment (split into extended XMP), and a JPEG that has extended
// XMP already.
TSeeds XmpSeeds(const TBitmap32& picture) {
    const std::string large = LargeXmpPacket(200, 30000, 40000);
    std::vector<std::vector<uint8_t>> split;
    // Each piece gets the APP1 marker in front, which JpegOf's other segments get from their own
    // builders.
    for (const std::vector<uint8_t>& segment : XmpSegments(large))
        split.push_back(Joined({{0xFF, 0xE1}, segment}));
    // The large packet appears both already split, in the JPEG, and whole, in the WebP, whose
    // chunk sizes are 32-bit. The iTXt flag is 0 here, so its text stays uncompressed.
    return {
        JpegOf(picture, {XmpApp1Segment(XmpPacketWithPlace())}),
        JpegOf(picture, {XmpApp1Segment(UnterminatedXmpPacket())}),
        JpegOf(picture, split),
        PngOf(picture, {PngChunk("iTXt", Joined({Bytes(std::string_view("XML:com.adobe.xmp\0\0\0\0\0", 22)),
                                                 Bytes(XmpPacketWithPlace())}))}),
        WebpOf(picture, {RiffChunk("XMP ", Bytes(large))}),
    };
}

TSeeds WmfSeeds() {
    TWmfBuilder sizedByWindow;
    // WMF records list their parameters last first: 30, 40 is a window extent 40 wide and 30 high,
    // and 20, 20, 0, 0 is a rectangle's bottom, right, top and left.
    sizedByWindow.Record(0x020C, {30, 40}).Record(0x041B, {20, 20, 0, 0});
    return {ShapesWmf(), sizedByWindow.Plain()};
}

// Each key becomes a folder name in main, so it must be the name of the fuzz target that reads the
// seeds.
std::map<std::string, TSeeds> AllSeeds() {
    const TBitmap32 picture = SeedPicture();
    std::map<std::string, TSeeds> seeds;
    // Types 1, 2 and 3 are colour-mapped, true-colour and grey; 9, 10 and 11 are their run-length
    // forms. The last argument is true for the true-colour types alone.
    for (auto [type, bits] : {std::pair{1, 8}, {2, 24}, {2, 32}, {2, 16}, {3, 8}, {9, 8}, {10, 32}, {11, 8}})
        seeds["TargaDecoderFuzzer"].push_back(TargaBytes(picture, type, bits, type % 2 == 0));
    // The 260 unused entries take the map past the 256 that an 8-bit index can address; the
    // indices here have 16 bits.
    seeds["TargaDecoderFuzzer"].push_back(TargaBytes(
        picture, 9, 16, false,
        {.MapEntryBits = 16, .MapFirstIndex = 3, .UnusedMapEntries = 260, .IdLength = 4, .Footer = true}));
    seeds["TargaDecoderFuzzer"].push_back(TargaBytes(picture, 1, 16, true, {.MapEntryBits = 8}));
    for (int channels = 1; channels <= 4; ++channels)
        for (bool runLength : {false, true})
            seeds["SgiDecoderFuzzer"].push_back(SgiBytes(picture, channels, runLength ? 2 : 1, runLength));
    seeds["AutodeskCelDecoderFuzzer"].push_back(CelBytes(picture));
    seeds["WmfDecoderFuzzer"] = WmfSeeds();
    seeds["EmfDecoderFuzzer"] = {ShapesEmf()};
    seeds["TiffLoaderFuzzer"] = TiffSeeds(picture);
    seeds["ExifReaderFuzzer"] = MetadataSeeds(picture);
    // Appended after the assignment above, which would otherwise discard these seeds.
    for (std::vector<uint8_t>& seed : XmpSeeds(picture))
        seeds["ExifReaderFuzzer"].push_back(std::move(seed));
    // With the 5 x 3 picture as the tile, 2 x 2 tiles fill 10 x 6 exactly; a 9 x 5 grid cuts into
    // the last column and row.
    seeds["HeifDecoderFuzzer"] = {HeifOf(picture, {.Alpha = true}),
                                  HeifOf(picture, {.Orientation = 5}),
                                  HeifOf(picture, {.BitDepth = 10}),
                                  HeifOf(picture, {.Codec = THeifCodec::Av1}),
                                  HeifOfGrids(picture, {{2, 2, 10, 6}}),
                                  HeifOfGrids(picture, {{2, 1, 10, 3}}, {.Codec = THeifCodec::Av1}),
                                  HeifOfGrids(picture, {{2, 2, 10, 6}}, {.BitDepth = 10}),
                                  HeifOfGrids(picture, std::vector<THeifGrid>(3, {1, 1, 5, 3})),
                                  HeifOfGrids(picture, {{2, 1, 20, 6}, {2, 2, 10, 6}}),
                                  HeifOfGrids(picture, {{2,
                                                         2,
                                                         9,
                                                         5,
                                                         {CleanApertureProperty({7, 1, 4, 1, -1, 2, 1, 1}),
                                                          RotationProperty(1), MirrorProperty(0)}}}),
                                  HeifOfGrids(picture, {{2, 2, 12, 6}}), // tiles short of the grid
                                  WithDeclaredSize(HeifOfGrids(picture, {{2, 2, 10, 6}}), 4, 2),
                                  WithDeclaredSize(HeifOf(picture), 1, 1)};

    // The general loader's first byte picks the extension, in the order its fuzzer lists them.
    const std::vector<std::pair<uint8_t, TSeeds>> byExtension = {
        {1, {IcoSeed()}},
        {2, seeds["WmfDecoderFuzzer"]},
        {3, seeds["EmfDecoderFuzzer"]},
        {7, seeds["TargaDecoderFuzzer"]},
        {8, seeds["SgiDecoderFuzzer"]},
        {9, seeds["AutodeskCelDecoderFuzzer"]},
        {10, {GifOf({picture}), InterlacedGifSeed()}},
        {11, {WebpOf(picture)}},
    };
    // The numbers index kExtensions in PictureReaderFuzzer.cpp (7 is "tga", 11 is "webp"), so
    // reordering that array means renumbering here. The lists taken from seeds are copies, so they
    // had to be filled first.
    for (const auto& [extension, files] : byExtension) {
        for (const auto& file : files) {
            // Braces make one element holding the number; parentheses would make that many zero
            // bytes.
            std::vector<uint8_t> seed{extension};
            seed.insert(seed.end(), file.begin(), file.end());
            seeds["PictureReaderFuzzer"].push_back(seed);
        }
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    for (const auto& [target, files] : AllSeeds()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < files.size(); ++i) {
            // Opening truncates, so a rerun replaces files of the same name, but higher-numbered
            // ones from a longer earlier run stay. Numbers are not padded, so sorted by name
            // seed10 comes before seed2.
            std::ofstream out(folder / ("seed" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(files[i].data()), std::streamsize(files[i].size()));
        }
    }
    return 0;
}
