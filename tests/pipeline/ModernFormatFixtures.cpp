/*
 * Makes HEIF, AVIF, WebP and GIF files in memory, for cases that need exact control over the
 * content. HeifOf codes a picture through libheif, and two helpers then patch bytes of such a file
 * without moving the rest. WebpOf rebuilds a simple file from Qt as an extended one, and GifOf
 * writes each frame through an LZW coder, a bit packer and a block splitter. HeifOfGrids takes the
 * coded items of a HeifOf file apart and writes a new container around them, with colour and alpha
 * as parallel layers of items.
 */
#include "ModernFormatFixtures.h"

#include "FormatFixtures.h"
#include "PictureFixtures.h"
#include "pipeline/formats/heif/HeifHandles.h"

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumora::test {

namespace {

// Lets unique_ptr release the C objects of libheif, so they are also freed when Check throws
// halfway.
struct TEncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct TEncodingOptionsRelease {
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

// The message is copied into the exception, which therefore does not depend on memory of libheif.
void Check(const heif_error& error) {
    if (error.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + error.message);
}

// The picture as libheif's input: interleaved RGB(A), 8 bits, or 16-bit little-endian words holding
// `bitDepth` bits.
THeifImageOwner HeifImageOf(const TBitmap32& picture, bool alpha, int bitDepth) {
    const bool wide = bitDepth > 8;
    const heif_chroma chroma =
        wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* created = nullptr;
    Check(heif_image_create(picture.Width(), picture.Height(), heif_colorspace_RGB, chroma, &created));
    // Taken into the owner before the next Check, so an exception from there on frees the image.
    THeifImageOwner image(created);
    Check(
        heif_image_add_plane(created, heif_channel_interleaved, picture.Width(), picture.Height(), bitDepth));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < picture.Height(); ++y) {
        // A row may be longer than its pixels, so each one is found through the stride.
        uint8_t* out = plane + size_t(stride) * size_t(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor32 c = picture.Pixel(x, y);
            const uint8_t samples[4] = {RedComponent(c), GreenComponent(c), BlueComponent(c),
                                        AlphaComponent(c)};
            for (int i = 0; i < channels; ++i) {
                if (!wide) {
                    *out++ = samples[i];
                    continue;
                }
                // Stretches 0 to 255 over the whole range of the depth, rounding down. At 10 bits,
                // 255 gives 1023, and 128 gives 128 * 1023 / 255 = 513, stored as 01 02.
                const uint32_t word = uint32_t(samples[i]) * ((1u << bitDepth) - 1) / 255;
                *out++ = uint8_t(word);
                *out++ = uint8_t(word >> 8);
            }
        }
    }
    return image;
}

// Appends, so the result is right whether libheif hands the file over in one call or several. The
// message is a literal and stays valid after the return.
heif_error CollectBytes(heif_context*, const void* data, size_t size, void* target) {
    auto* out = static_cast<std::vector<uint8_t>*>(target);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

// The order of steps matters: encoder settings and the colour profile must be in place before the
// picture is coded, while the thumbnail, EXIF and XMP need the handle that coding returns, and
// writing comes last. Any libheif error ends in an exception from Check, and the owners free what
// was made so far.
std::vector<uint8_t> HeifOf(const TBitmap32& picture, const THeifContent& content) {
    THeifContextOwner context(heif_context_alloc());
    heif_encoder* found = nullptr;
    Check(heif_context_get_encoder_for_format(
        context.get(), content.Codec == THeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1,
        &found));
    const std::unique_ptr<heif_encoder, TEncoderRelease> encoder(found);
    if (content.Lossless) {
        Check(heif_encoder_set_lossless(found, 1));
        // Without 4:4:4, neighbouring pixels would share chroma samples, and colours would change
        // even with lossless coding.
        Check(heif_encoder_set_parameter_string(found, "chroma", "444"));
    } else {
        Check(heif_encoder_set_lossy_quality(found, 90));
        // An empty Chroma leaves the encoder's own default.
        if (!content.Chroma.empty())
            Check(heif_encoder_set_parameter_string(found, "chroma", content.Chroma.c_str()));
    }
    if (content.Codec == THeifCodec::Av1) Check(heif_encoder_set_parameter_integer(found, "speed", 8));

    const THeifImageOwner image = HeifImageOf(picture, content.Alpha, content.BitDepth);
    // Casting const away is allowed here, as HeifImageOf created the image as a writable one.
    auto* writable = const_cast<heif_image*>(image.get());
    if (!content.Profile.empty())
        Check(heif_image_set_raw_color_profile(writable, "prof", content.Profile.data(),
                                               content.Profile.size()));

    // The allocation fills in the defaults, so only the fields that differ are set.
    const std::unique_ptr<heif_encoding_options, TEncodingOptionsRelease> options(
        heif_encoding_options_alloc());
    options->image_orientation = heif_orientation(content.Orientation);
    options->macOS_compatibility_workaround = content.OldReaderWorkarounds;
    options->macOS_compatibility_workaround_no_nclx_profile = content.OldReaderWorkarounds;
    heif_image_handle* encoded = nullptr;
    Check(heif_context_encode_image(context.get(), writable, found, options.get(), &encoded));
    const THeifImageHandleOwner handle(encoded);
    if (content.Thumbnail) {
        const THeifImageOwner small = HeifImageOf(*content.Thumbnail, false, 8);
        heif_image_handle* thumbnail = nullptr;
        Check(heif_context_encode_thumbnail(context.get(), small.get(), encoded, found, nullptr,
                                            content.ThumbnailSide, &thumbnail));
        const THeifImageHandleOwner thumbnailOwner(thumbnail);
        // libheif reports success in this case and leaves the handle null, so Check alone would
        // not notice.
        if (!thumbnail)
            throw std::invalid_argument("the thumbnail fits its side already, so libheif skips it");
    }
    if (!content.ExifTiff.empty())
        Check(heif_context_add_exif_metadata(context.get(), encoded, content.ExifTiff.data(),
                                             int(content.ExifTiff.size())));
    if (!content.Xmp.empty())
        Check(heif_context_add_XMP_metadata(context.get(), encoded, content.Xmp.data(),
                                            int(content.Xmp.size())));

    std::vector<uint8_t> bytes;
    heif_writer writer{1, CollectBytes};
    Check(heif_context_write(context.get(), &writer, &bytes));
    return bytes;
}

// Finds the first "ispe" and overwrites its numbers in place, so no box size or offset changes;
// the coded picture keeps its real size. A width of 4000 is written as 00 00 0F A0. When nothing
// is found, the distance to the end is 0 and the function throws.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> heif, uint32_t width, uint32_t height) {
    const std::string_view ispe = "ispe";
    const auto box = std::search(heif.begin(), heif.end(), ispe.begin(), ispe.end());
    constexpr ptrdiff_t kFieldsEnd = 4 + 4 + 8; // the type, version and flags, width and height
    if (heif.end() - box < kFieldsEnd) throw std::runtime_error("no ispe property to rewrite");
    for (int i = 0; i < 4; ++i) {
        // `box` points at the type, not at the box size before it: the width follows the type and
        // the version at 8, the height at 12.
        box[8 + i] = uint8_t(width >> (24 - 8 * i));
        box[12 + i] = uint8_t(height >> (24 - 8 * i));
    }
    return heif;
}

std::vector<uint8_t> WithColourDescription(std::vector<uint8_t> heif,
                                           const std::optional<THeifColourDescription>& description) {
    // Box type and colour type stand side by side, so this finds an nclx property and passes over
    // a colr box with an ICC profile.
    const std::string_view nclx = "colrnclx";
    const auto box = std::search(heif.begin(), heif.end(), nclx.begin(), nclx.end());
    constexpr ptrdiff_t kFieldsEnd = 8 + 2 + 2 + 2 + 1; // the types, three code points and the range
    if (heif.end() - box < kFieldsEnd) throw std::runtime_error("no nclx colour property to rewrite");
    if (!description) {
        // Renaming the box to "free" takes the description away but keeps its length and its place
        // in ipco, so the property indices and the file offsets still hold.
        std::copy_n("free", 4, box);
        return heif;
    }
    const auto put = [&](ptrdiff_t at, uint16_t value) {
        box[at] = uint8_t(value >> 8);
        box[at + 1] = uint8_t(value);
    };
    // Counted from the box type. The transfer characteristics at 10 are left as they were, and the
    // range is the top bit of byte 14.
    put(8, description->Primaries);
    put(12, description->Matrix);
    box[14] = description->FullRange ? 0x80 : 0;
    return heif;
}

// The size states the data without the padding: 5 bytes give a size of 5 but a chunk of 4 + 4 + 5
// + 1 = 14 bytes, as RIFF chunks start at even positions.
std::vector<uint8_t> RiffChunk(std::string_view type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(type.begin(), type.end());
    AppendLe32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

// Each entry of `chunks` must be a whole chunk, as RiffChunk returns it, since its first four
// bytes are read as the type. The colour profile goes before the coded picture and other chunks
// after it, which is the order the extended format asks for. A type other than ICCP, EXIF and XMP
// is stored without a flag.
std::vector<uint8_t> WebpOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& chunks) {
    const QImage image = QImageOf(picture, QImage::Format_ARGB32);
    const std::vector<uint8_t> simple =
        EncodeWithQt(image, "webp", [](QImageWriter& writer) { writer.setQuality(100); }); // lossless
    // A simple file is "RIFF", its size, "WEBP" and one chunk holding the coded picture.
    const std::vector<uint8_t> coded(simple.begin() + 12, simple.end());
    if (coded.size() < 4 || coded[0] != 'V' || coded[1] != 'P' || coded[2] != '8')
        throw std::runtime_error("Qt's WebP writer did not write a simple file");

    constexpr uint8_t kIccFlag = 0x20, kAlphaFlag = 0x10, kExifFlag = 0x08, kXmpFlag = 0x04;
    uint8_t flags = image.hasAlphaChannel() ? kAlphaFlag : 0;
    std::vector<uint8_t> before, after;
    for (const std::vector<uint8_t>& chunk : chunks) {
        const std::string_view type(reinterpret_cast<const char*>(chunk.data()), 4);
        if (type == "ICCP") {
            flags |= kIccFlag;
            before.insert(before.end(), chunk.begin(), chunk.end());
            continue;
        }
        flags |= type == "EXIF" ? kExifFlag : type == "XMP " ? kXmpFlag : 0;
        after.insert(after.end(), chunk.begin(), chunk.end());
    }
    // Ten bytes: the flags, three reserved ones, and width and height less one in 24 bits, lowest
    // byte first. A width of 300 becomes 299, stored as 2B 01 00.
    std::vector<uint8_t> header{flags, 0, 0, 0};
    for (const int side : {picture.Width() - 1, picture.Height() - 1})
        for (int shift : {0, 8, 16})
            header.push_back(uint8_t(side >> shift));

    std::vector<uint8_t> body{'W', 'E', 'B', 'P'};
    for (const std::vector<uint8_t>& part : {RiffChunk("VP8X", header), before, coded, after})
        body.insert(body.end(), part.begin(), part.end());
    std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes but counts "WEBP".
    AppendLe32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Packs codes lowest bit first and widens them at the moment a reader would. With minimumBits 8,
// the width starts at 9 and nextFree at 258. The first code after a clear adds no entry and each
// later one adds one, so nextFree reaches 512 with the 255th code after the clear, and the next
// code takes 10 bits. The codes must follow the same table rules as GifLzwCodes.
std::vector<uint8_t> PackGifCodes(const std::vector<uint16_t>& codes, int minimumBits) {
    const uint32_t clear = 1u << minimumBits, end = clear + 1;
    std::vector<uint8_t> packed;
    uint32_t bits = 0, nextFree = end + 1;
    int bitCount = 0, width = minimumBits + 1;
    bool first = true;
    for (const uint16_t code : codes) {
        // At most 7 bits are left over from the code before, so 12 more fit easily into 32.
        bits |= uint32_t(code) << bitCount;
        bitCount += width;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed.push_back(uint8_t(bits));
        // The clear code itself is still written at the old width; the reset applies from the code
        // after it.
        if (code == clear) {
            width = minimumBits + 1;
            nextFree = end + 1;
            first = true;
            continue;
        }
        // The reader adds no entry for the first code after a clear, nor for the end code.
        if (code == end) continue;
        if (first) {
            first = false;
            continue;
        }
        // A full table stops at 4096 entries and the width at 12 bits, the limit of GIF, until a
        // clear comes.
        if (nextFree < 4096 && ++nextFree >= (1u << width) && width < 12) ++width;
    }
    // The last byte is filled up with zero bits.
    if (bitCount > 0) packed.push_back(uint8_t(bits));
    return packed;
}

// Codes the longest string the table knows, then adds that string with one more index. For the
// indices 5, 5, 5, 5 at 8 bits the result is 256 (clear), 5, 258, 5, 257 (end), where 258 stands
// for "5, 5". `clearEvery` must not be 0, as it is a divisor, and each index must be below the
// clear code. Empty input gives the end code alone.
std::vector<uint16_t> GifLzwCodes(const std::vector<uint8_t>& indices, int minimumBits, size_t clearEvery) {
    const uint16_t clear = uint16_t(1u << minimumBits);
    std::vector<uint16_t> codes;
    std::map<std::pair<uint16_t, uint8_t>, uint16_t> table; // (string's code, next index) -> longer string
    uint16_t nextFree = 0;
    int string = -1; // the code of the indices read but not yet written
    for (size_t i = 0; i < indices.size(); ++i) {
        // Also true for the first index, so a stream with pixels starts with a clear. The pending
        // string goes out first, as its code belongs to the old table.
        if (i % clearEvery == 0) {
            if (string >= 0) codes.push_back(uint16_t(string));
            codes.push_back(clear);
            table.clear();
            // The clear and end codes take the two numbers after the plain indices, and
            // PackGifCodes starts its count at the same value.
            nextFree = clear + 2;
            string = -1;
        }
        const uint8_t index = indices[i];
        if (string < 0) {
            string = index;
            continue;
        }
        const auto found = table.find({uint16_t(string), index});
        if (found != table.end()) {
            string = found->second;
            continue;
        }
        codes.push_back(uint16_t(string));
        // Once 4096 codes are in use, no more strings are added, but coding goes on with the ones
        // there are.
        if (nextFree < 4096) table[{uint16_t(string), index}] = nextFree++;
        string = index;
    }
    if (string >= 0) codes.push_back(uint16_t(string));
    codes.push_back(clear + 1);
    return codes;
}

// Each block starts with its length in one byte, so blockSize must lie between 1 and 255; with 0
// the loop would not advance. 600 bytes in blocks of 255 give lengths 255, 255 and 90, then the 0
// that ends the data. Empty input gives just that 0.
std::vector<uint8_t> GifSubBlocks(const std::vector<uint8_t>& bytes, size_t blockSize) {
    std::vector<uint8_t> blocks;
    for (size_t at = 0; at < bytes.size(); at += blockSize) {
        const size_t size = std::min(blockSize, bytes.size() - at);
        blocks.push_back(uint8_t(size));
        blocks.insert(blocks.end(), bytes.begin() + long(at), bytes.begin() + long(at + size));
    }
    blocks.push_back(0);
    return blocks;
}

// The first frame sets the size for the file and for each frame, so the others must be at least as
// large; an empty list throws at at(0). Each frame has its own palette with room for 255 colours
// besides the transparent entry, and the caller has to stay within that, as an index is a single
// byte.
std::vector<uint8_t> GifOf(const std::vector<TBitmap32>& frames) {
    const int width = frames.at(0).Width(), height = frames.at(0).Height();
    std::vector<uint8_t> file{'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(file, uint32_t(width));
    AppendLe16(file, uint32_t(height));
    file.insert(file.end(), {0x00, 0, 0}); // no global palette
    for (const TBitmap32& frame : frames) {
        std::vector<TColor32> palette{0}; // entry 0 is the transparent one
        std::vector<uint8_t> indices;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const TColor32 c = frame.Pixel(x, y);
                if (AlphaComponent(c) == 0) {
                    indices.push_back(0);
                    continue;
                }
                // The search starts behind entry 0, so a colour with alpha above 0 cannot end up
                // as the transparent one. Alpha is part of the comparison but is not written to
                // the palette.
                auto found = std::find(palette.begin() + 1, palette.end(), c);
                if (found == palette.end()) found = palette.insert(palette.end(), c);
                indices.push_back(uint8_t(found - palette.begin()));
            }
        // The size announced below is fixed at 256, so unused entries are filled with zeros.
        palette.resize(256);
        // Graphic control: transparent index 0, a tenth of a second.
        file.insert(file.end(), {0x21, 0xF9, 4, 0x01, 10, 0, 0, 0});
        file.push_back(0x2C);
        file.insert(file.end(), {0, 0, 0, 0});
        AppendLe16(file, uint32_t(width));
        AppendLe16(file, uint32_t(height));
        // The top bit announces the palette, and the low three bits hold 7, for 2 to the power of
        // 7 + 1 entries.
        file.push_back(0x87); // a local palette of 256 entries
        for (const TColor32 c : palette)
            file.insert(file.end(), {RedComponent(c), GreenComponent(c), BlueComponent(c)});
        // Must be the same 8 that GifLzwCodes and PackGifCodes get, as a reader derives the clear
        // code and the first width from it.
        file.push_back(8); // the minimum code size
        const std::vector<uint8_t> data = GifSubBlocks(PackGifCodes(GifLzwCodes(indices, 8), 8));
        file.insert(file.end(), data.begin(), data.end());
    }
    file.push_back(0x3B);
    return file;
}

// --- HEIF grids, box by box ---

namespace {

using TBytes = std::vector<uint8_t>;

// Big-endian, unlike the little-endian helpers used for WebP and GIF above. A value too large for
// the field loses its upper bytes silently.
void Append(TBytes& out, uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}
void Append(TBytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
void Append(TBytes& out, const TBytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The stated size is that of the whole box, with the 4 bytes of size and 4 of type.
TBytes Box(std::string_view type, const TBytes& content) {
    TBytes box;
    box.reserve(content.size() + 8); // also keeps GCC 12 from a false stringop-overflow warning
    Append(box, content.size() + 8, 4);
    Append(box, type);
    Append(box, content);
    return box;
}
// A plain box whose content opens with one version byte and three bytes of flags.
TBytes FullBox(std::string_view type, int version, uint32_t flags, const TBytes& content) {
    TBytes body;
    Append(body, uint32_t(version) << 24 | flags, 4);
    Append(body, content);
    return Box(type, body);
}

// The boxes laid one after another in `bytes`, as type and content (files from libheif: 32-bit sizes).
std::vector<std::pair<std::string, TBytes>> BoxesIn(const TBytes& bytes, size_t from = 0) {
    std::vector<std::pair<std::string, TBytes>> boxes;
    // The header alone takes 8 bytes, so the loop ends when fewer remain. Callers pass 4 or 6 as
    // `from` to step over fields that precede the inner boxes.
    for (size_t at = from; at + 8 <= bytes.size();) {
        const size_t size = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                            size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (size < 8 || at + size > bytes.size())
            throw std::runtime_error("unexpected box layout from libheif");
        boxes.emplace_back(std::string(bytes.begin() + ptrdiff_t(at + 4), bytes.begin() + ptrdiff_t(at + 8)),
                           TBytes(bytes.begin() + ptrdiff_t(at + 8), bytes.begin() + ptrdiff_t(at + size)));
        at += size;
    }
    return boxes;
}
// The result points into `boxes` and is valid only while that list exists. A missing box throws,
// so callers must look first when a box is optional.
const TBytes& Content(const std::vector<std::pair<std::string, TBytes>>& boxes, std::string_view type) {
    for (const auto& [name, content] : boxes)
        if (name == type) return content;
    throw std::runtime_error("libheif wrote no " + std::string(type) + " box");
}

// A coded item of a file from libheif: its properties (whole boxes: decoder configuration, ispe, colour,
// auxC) and its data.
struct TCodedTile {
    std::vector<TBytes> Properties;
    TBytes Data;
};

// Reads a big-endian number and moves `at` behind it. A size of 0 reads nothing and gives 0, which
// is what an absent iloc base offset means.
uint64_t Number(const TBytes& bytes, size_t& at, size_t size) {
    if (at + size > bytes.size()) throw std::runtime_error("unexpected box layout from libheif");
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at++];
    return value;
}

// The colour picture of a file from libheif and, when the picture keeps one, its alpha picture.
struct TCodedPicture {
    TCodedTile Colour;
    std::optional<TCodedTile> Alpha;
};

// Joins four boxes by item id: ipma gives the properties, iloc the data, iref tells which item is
// the alpha, and iinf which items are coded pictures. Properties and data are collected for each
// listed item, but only hvc1 and av01 items are returned. If several coded items besides the alpha
// exist, the last one listed becomes the colour picture.
TCodedPicture CodedPicture(const TBitmap32& tile, const THeifContent& coding) {
    const TBytes file = HeifOf(tile, coding);
    const auto meta = BoxesIn(Content(BoxesIn(file), "meta"), 4);
    const auto iprp = BoxesIn(Content(meta, "iprp"));
    const auto ipco = BoxesIn(Content(iprp, "ipco"));
    std::map<uint32_t, TCodedTile> items;

    // ipma (version 0, narrow indices): each item's properties.
    const TBytes& ipma = Content(iprp, "ipma");
    size_t at = 4;
    for (uint64_t count = Number(ipma, at, 4); count > 0; --count) {
        TCodedTile& item = items[uint32_t(Number(ipma, at, 2))];
        for (uint64_t n = Number(ipma, at, 1); n > 0; --n) {
            // The top bit is the essential flag, and the rest is an index from 1. An index of 0
            // would wrap around to a huge number, on which at() throws.
            const auto& [type, content] = ipco.at((Number(ipma, at, 1) & 0x7F) - 1);
            item.Properties.push_back(Box(type, content));
        }
    }
    // iloc (version 0 or 1, file offsets): each item's data.
    const TBytes& iloc = Content(meta, "iloc");
    const int version = iloc.at(0);
    // Each byte packs two field sizes in its halves: 0x44 means 4-byte offsets and 4-byte lengths.
    const size_t offsetSize = iloc.at(4) >> 4, lengthSize = iloc.at(4) & 15, baseSize = iloc.at(5) >> 4;
    at = 6;
    for (uint64_t count = Number(iloc, at, 2); count > 0; --count) {
        TCodedTile& item = items[uint32_t(Number(iloc, at, 2))];
        // Version 1 has both 2-byte fields, version 0 only the data reference.
        at += version == 1 ? 4 : 2; // construction method, data reference
        const size_t base = Number(iloc, at, baseSize);
        for (uint64_t extents = Number(iloc, at, 2); extents > 0; --extents) {
            // Both calls move `at`, so the order counts: declarators are initialised from left to
            // right, offset before length, as they are stored.
            const size_t offset = base + Number(iloc, at, offsetSize), length = Number(iloc, at, lengthSize);
            item.Data.insert(item.Data.end(), file.begin() + ptrdiff_t(offset),
                             file.begin() + ptrdiff_t(offset + length));
        }
    }
    // The coded items; libheif may wrap a picture and its alpha each in a grid that crops it. The alpha is
    // the item auxiliary to the colours ('auxl'), or the tile of that grid.
    std::map<uint32_t, uint32_t> firstSource;
    uint32_t alphaId = 0;
    // A file without alpha or grids may have no iref, and Content would throw on it, so its
    // presence is tested first.
    const auto references = meta.end() != std::find_if(meta.begin(), meta.end(),
                                                       [](const auto& box) { return box.first == "iref"; });
    for (const auto& [type, content] :
         references ? BoxesIn(Content(meta, "iref"), 4) : std::vector<std::pair<std::string, TBytes>>{}) {
        at = 0;
        const uint32_t from = uint32_t(Number(content, at, 2));
        at += 2; // the count
        if (type == "auxl") alphaId = from;
        if (type == "dimg") firstSource[from] = uint32_t(Number(content, at, 2));
    }
    // If, say, auxl comes from grid 4 and that grid is made of tile 2, the alpha picture is item
    // 2. Without an auxl reference alphaId stays 0, which matches no item.
    if (firstSource.contains(alphaId)) alphaId = firstSource[alphaId];
    TCodedPicture picture;
    bool colourFound = false;
    // The 6 skips version, flags and a 2-byte count. Inside an entry the id stands at 4 and, after
    // a 2-byte protection index, the type at 8.
    for (const auto& [type, content] : BoxesIn(Content(meta, "iinf"), 6)) {
        at = 4;
        const uint32_t id = uint32_t(Number(content, at, 2));
        const std::string_view itemType(reinterpret_cast<const char*>(content.data()) + 8, 4);
        if (itemType != "hvc1" && itemType != "av01") continue;
        if (id == alphaId) {
            picture.Alpha = items.at(id);
        } else {
            picture.Colour = items.at(id);
            colourFound = true;
        }
    }
    if (!colourFound) throw std::runtime_error("libheif wrote no coded picture");
    return picture;
}

TBytes Ispe(uint32_t width, uint32_t height) {
    TBytes size;
    Append(size, width, 4);
    Append(size, height, 4);
    return FullBox("ispe", 0, 0, size);
}

} // namespace

// Four fractions, numerator before denominator, 32 bytes in all. Signed offsets keep their two's
// complement bits through the cast, so -1 is written as FF FF FF FF.
std::vector<uint8_t> CleanApertureProperty(const TCleanAperture& aperture) {
    TBytes fields;
    for (const uint32_t field :
         {aperture.Width, aperture.WidthDivisor, aperture.Height, aperture.HeightDivisor,
          uint32_t(aperture.HorizontalOffset), uint32_t(aperture.HorizontalOffsetDivisor),
          uint32_t(aperture.VerticalOffset), uint32_t(aperture.VerticalOffsetDivisor)})
        Append(fields, field, 4);
    return Box("clap", fields);
}

// Neither this nor the mirror property has version and flags, so the box is 9 bytes long. The
// angle has two bits, so quarterTurns should be 0 to 3.
std::vector<uint8_t> RotationProperty(int quarterTurns) {
    return Box("irot", {uint8_t(quarterTurns)});
}

// The axis is a single bit, 0 or 1.
std::vector<uint8_t> MirrorProperty(int axis) {
    return Box("imir", {uint8_t(axis)});
}

// Writes the container in dependency order: ids first, then the boxes that use them, and the meta
// box last, as it needs the finished parts. The colour layer and, when there is one, the alpha
// layer run through the same loops, and each loop over `layers` must visit them in the same order,
// because idat offsets and mdat positions are counted from it.
std::vector<uint8_t> HeifOfGrids(const TBitmap32& tile, const std::vector<THeifGrid>& grids,
                                 const THeifContent& coding) {
    const TCodedPicture coded = CodedPicture(tile, coding);
    // Fails early when the coded file does not match the request, instead of giving a test a
    // picture of another kind.
    if (coding.Alpha != coded.Alpha.has_value()) throw std::runtime_error("libheif dropped the alpha");
    const std::string_view brand = coding.Codec == THeifCodec::Hevc ? "heic" : "avif";
    const std::string_view tileType = coding.Codec == THeifCodec::Hevc ? "hvc1" : "av01";
    // Item 1 is the tile and item 2 + i the grid i; with alpha, the alpha tile and its grids follow, laid
    // out as the colour's.
    const uint32_t colourItems = uint32_t(grids.size() + 1);
    // With two grids and alpha, the colour tile is item 1 and its grids 2 and 3, the alpha tile is
    // item 4 and its grids 5 and 6.
    const uint32_t itemCount = coded.Alpha ? 2 * colourItems : colourItems;
    const auto tileId = [&](bool alpha) { return alpha ? colourItems + 1 : 1; };
    const auto gridId = [&](size_t index, bool alpha) { return uint32_t(index + 1) + tileId(alpha); };
    // The item that stands for a whole layer: its first grid, or the tile itself when there are no
    // grids.
    const auto topId = [&](bool alpha) { return grids.empty() ? tileId(alpha) : gridId(0, alpha); };
    const std::vector<bool> layers = coded.Alpha ? std::vector<bool>{false, true} : std::vector<bool>{false};

    TBytes ftyp;
    Append(ftyp, brand);
    Append(ftyp, 0, 4);
    Append(ftyp, "mif1");
    Append(ftyp, brand);
    Append(ftyp, "miaf");

    TBytes handler(4, 0);
    Append(handler, "pict");
    handler.resize(handler.size() + 13, 0); // reserved words and an empty name

    TBytes pitm;
    Append(pitm, topId(false), 2);

    TBytes iinf;
    Append(iinf, itemCount, 2);
    for (uint32_t id = 1; id <= itemCount; ++id) {
        TBytes entry;
        Append(entry, id, 2);
        Append(entry, 0, 2);
        // Without alpha, tileId(true) is one above the last id, so the second comparison matches
        // nothing.
        Append(entry, id == tileId(false) || id == tileId(true) ? tileType : "grid");
        entry.push_back(0);
        Append(iinf, FullBox("infe", 2, 0, entry));
    }

    const auto reference = [](std::string_view type, uint32_t from, const std::vector<uint32_t>& to) {
        TBytes content;
        Append(content, from, 2);
        Append(content, to.size(), 2);
        for (const uint32_t id : to)
            Append(content, id, 2);
        return Box(type, content);
    };
    TBytes iref, idat;
    for (const bool alpha : layers) {
        for (size_t i = 0; i < grids.size(); ++i) {
            // Each grid points at the next one of its own layer, and the last at that layer's
            // tile.
            const uint32_t below = i + 1 < grids.size() ? gridId(i + 1, alpha) : tileId(alpha);
            Append(iref, reference("dimg", gridId(i, alpha),
                                   std::vector<uint32_t>(size_t(grids[i].Columns * grids[i].Rows), below)));
            idat.push_back(0);
            idat.push_back(1); // 32-bit sizes
            idat.push_back(uint8_t(grids[i].Rows - 1));
            idat.push_back(uint8_t(grids[i].Columns - 1));
            Append(idat, grids[i].Width, 4);
            Append(idat, grids[i].Height, 4);
        }
    }
    if (coded.Alpha) {
        // An auxl reference goes from the alpha to the colours it belongs to, while prem goes the
        // other way, from the colours to their alpha. Both join the tops of the layers, not the
        // tiles.
        Append(iref, reference("auxl", topId(true), {topId(false)}));
        if (coding.PremultipliedAlpha) Append(iref, reference("prem", topId(false), {topId(true)}));
    }

    // The tiles' own properties, then one ispe for each size of grid, then each grid's own properties; an
    // alpha grid has its tile's auxC besides its size.
    TBytes ipco;
    size_t propertyCount = 0;
    std::map<uint32_t, std::vector<size_t>> itemProperties;
    // Appending and counting have to stay together: an index is the property's place in ipco,
    // starting at 1.
    const auto add = [&](uint32_t id, const TBytes& property) {
        Append(ipco, property);
        itemProperties[id].push_back(++propertyCount);
    };
    // Shared by both layers, so an alpha grid reuses the ispe that the colour grid of the same
    // size brought in.
    std::map<std::pair<uint32_t, uint32_t>, size_t> ispeIndex;
    for (const bool alpha : layers) {
        const TCodedTile& codedTile = alpha ? *coded.Alpha : coded.Colour;
        for (const TBytes& property : codedTile.Properties)
            add(tileId(alpha), property);
        for (size_t i = 0; i < grids.size(); ++i) {
            const auto size = std::make_pair(grids[i].Width, grids[i].Height);
            if (!ispeIndex.contains(size)) {
                Append(ipco, Ispe(grids[i].Width, grids[i].Height));
                ispeIndex[size] = ++propertyCount;
            }
            itemProperties[gridId(i, alpha)].push_back(ispeIndex[size]);
            // The tile's list of indices was filled by `add` in the order of its Properties, so
            // place k means the same box in both. The type is read at byte 4, behind the box size.
            // The grid refers to the tile's auxC again instead of getting a copy.
            for (size_t k = 0; alpha && k < codedTile.Properties.size(); ++k)
                if (std::string_view(reinterpret_cast<const char*>(codedTile.Properties[k].data()) + 4, 4) ==
                    "auxC")
                    itemProperties[gridId(i, alpha)].push_back(itemProperties[tileId(true)][k]);
            // A grid's own properties follow its ispe in the given order and go to the colour
            // layer only.
            if (!alpha)
                for (const TBytes& property : grids[i].Properties)
                    add(gridId(i, alpha), property);
        }
    }
    // A one-byte association leaves 7 bits for the index.
    if (propertyCount > 127) throw std::runtime_error("too many grid properties");
    TBytes ipma;
    Append(ipma, itemProperties.size(), 4);
    // The map is sorted by id, so the entries come out in ascending order, as ipma requires.
    for (const auto& [id, indices] : itemProperties) {
        Append(ipma, id, 2);
        ipma.push_back(uint8_t(indices.size()));
        for (const size_t index : indices)
            ipma.push_back(uint8_t(0x80 | index));
    }

    // Locations: the tiles in the mdat (at an offset known once the meta box is laid out), the grids in idat.
    const auto meta = [&](uint32_t mdatStart) {
        TBytes iloc;
        iloc.push_back(0x44); // 4-byte offsets and lengths
        iloc.push_back(0x00); // no base offset, no index
        Append(iloc, itemCount, 2);
        const auto location = [&](uint32_t id, int method, uint64_t offset, uint64_t length) {
            Append(iloc, id, 2);
            Append(iloc, uint32_t(method), 2);
            Append(iloc, 0, 2);
            Append(iloc, 1, 2);
            Append(iloc, offset, 4);
            Append(iloc, length, 4);
        };
        // Runs on over both layers, as idat was filled: two grids with alpha have their records at
        // 0 and 12, then at 24 and 36.
        uint64_t gridData = 0;
        for (const bool alpha : layers) {
            const TCodedTile& codedTile = alpha ? *coded.Alpha : coded.Colour;
            // The alpha data lies right behind the colour data: with mdatStart 1000 and 500 bytes
            // of colour it starts at 1500.
            location(tileId(alpha), 0, mdatStart + (alpha ? coded.Colour.Data.size() : 0),
                     codedTile.Data.size());
            for (size_t i = 0; i < grids.size(); ++i, gridData += 12)
                location(gridId(i, alpha), 1, gridData, 12); // construction method: idat
        }
        TBytes content = FullBox("hdlr", 0, 0, handler);
        Append(content, FullBox("pitm", 0, 0, pitm));
        Append(content, FullBox("iinf", 0, 0, iinf));
        Append(content, FullBox("iref", 0, 0, iref));
        TBytes iprp = Box("ipco", ipco);
        Append(iprp, FullBox("ipma", 0, 0, ipma));
        Append(content, Box("iprp", iprp));
        Append(content, Box("idat", idat));
        Append(content, FullBox("iloc", 1, 0, iloc));
        return FullBox("meta", 0, 0, content);
    };
    TBytes file = Box("ftyp", ftyp);
    // The first run only measures. Offsets have a fixed width, so the second has the same length,
    // and the data begins after the 28 bytes of ftyp, the meta box and the 8-byte mdat header.
    const size_t metaSize = meta(0).size();
    Append(file, meta(uint32_t(file.size() + metaSize + 8)));
    // Colour first, then alpha, to match the offsets given in iloc.
    TBytes mdat = coded.Colour.Data;
    if (coded.Alpha) Append(mdat, coded.Alpha->Data);
    Append(file, Box("mdat", mdat));
    return file;
}

} // namespace lumora::test
