#include "ModernFormatFixtures.h"

#include "FormatFixtures.h"
#include "PictureFixtures.h"
#include "pipeline/formats/HeifHandles.h"

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace lumora::test {

namespace {

struct TEncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct TEncodingOptionsRelease {
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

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
    THeifImageOwner image(created);
    Check(
        heif_image_add_plane(created, heif_channel_interleaved, picture.Width(), picture.Height(), bitDepth));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < picture.Height(); ++y) {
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
                const uint32_t word = uint32_t(samples[i]) * ((1u << bitDepth) - 1) / 255;
                *out++ = uint8_t(word);
                *out++ = uint8_t(word >> 8);
            }
        }
    }
    return image;
}

heif_error CollectBytes(heif_context*, const void* data, size_t size, void* target) {
    auto* out = static_cast<std::vector<uint8_t>*>(target);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::vector<uint8_t> HeifOf(const TBitmap32& picture, const THeifContent& content) {
    THeifContextOwner context(heif_context_alloc());
    heif_encoder* found = nullptr;
    Check(heif_context_get_encoder_for_format(
        context.get(), content.Codec == THeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1,
        &found));
    const std::unique_ptr<heif_encoder, TEncoderRelease> encoder(found);
    if (content.Lossless) {
        Check(heif_encoder_set_lossless(found, 1));
        Check(heif_encoder_set_parameter_string(found, "chroma", "444"));
    } else {
        Check(heif_encoder_set_lossy_quality(found, 90));
    }
    if (content.Codec == THeifCodec::Av1) Check(heif_encoder_set_parameter_integer(found, "speed", 8));

    const THeifImageOwner image = HeifImageOf(picture, content.Alpha, content.BitDepth);
    auto* writable = const_cast<heif_image*>(image.get());
    if (!content.Profile.empty())
        Check(heif_image_set_raw_color_profile(writable, "prof", content.Profile.data(),
                                               content.Profile.size()));

    const std::unique_ptr<heif_encoding_options, TEncodingOptionsRelease> options(
        heif_encoding_options_alloc());
    options->image_orientation = heif_orientation(content.Orientation);
    heif_image_handle* encoded = nullptr;
    Check(heif_context_encode_image(context.get(), writable, found, options.get(), &encoded));
    const THeifImageHandleOwner handle(encoded);
    if (content.Thumbnail) {
        const THeifImageOwner small = HeifImageOf(*content.Thumbnail, false, 8);
        heif_image_handle* thumbnail = nullptr;
        Check(heif_context_encode_thumbnail(context.get(), small.get(), encoded, found, nullptr,
                                            content.ThumbnailSide, &thumbnail));
        const THeifImageHandleOwner thumbnailOwner(thumbnail);
        if (!thumbnail) throw std::invalid_argument("the thumbnail fits its side already, so libheif skips it");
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

std::vector<uint8_t> RiffChunk(std::string_view type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk(type.begin(), type.end());
    AppendLe32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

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
    std::vector<uint8_t> header{flags, 0, 0, 0};
    for (const int side : {picture.Width() - 1, picture.Height() - 1})
        for (int shift : {0, 8, 16})
            header.push_back(uint8_t(side >> shift));

    std::vector<uint8_t> body{'W', 'E', 'B', 'P'};
    for (const std::vector<uint8_t>& part : {RiffChunk("VP8X", header), before, coded, after})
        body.insert(body.end(), part.begin(), part.end());
    std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
    AppendLe32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

namespace {

// LZW codes of 9 bits, with a clear code often enough that the code width never grows: every pixel is its
// own code.
std::vector<uint8_t> GifImageData(const std::vector<uint8_t>& indices) {
    constexpr uint32_t kClear = 256, kEnd = 257, kCodesPerClear = 250;
    std::vector<uint8_t> packed;
    uint32_t bits = 0, bitCount = 0;
    const auto put = [&](uint32_t code) {
        bits |= code << bitCount;
        bitCount += 9;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed.push_back(uint8_t(bits));
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % kCodesPerClear == 0) put(kClear);
        put(indices[i]);
    }
    put(kEnd);
    if (bitCount) packed.push_back(uint8_t(bits));
    std::vector<uint8_t> data{8}; // the minimum code size
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t size = std::min<size_t>(255, packed.size() - at);
        data.push_back(uint8_t(size));
        data.insert(data.end(), packed.begin() + long(at), packed.begin() + long(at + size));
    }
    data.push_back(0);
    return data;
}

} // namespace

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
                auto found = std::find(palette.begin() + 1, palette.end(), c);
                if (found == palette.end()) found = palette.insert(palette.end(), c);
                indices.push_back(uint8_t(found - palette.begin()));
            }
        palette.resize(256);
        // Graphic control: transparent index 0, a tenth of a second.
        file.insert(file.end(), {0x21, 0xF9, 4, 0x01, 10, 0, 0, 0});
        file.push_back(0x2C);
        file.insert(file.end(), {0, 0, 0, 0});
        AppendLe16(file, uint32_t(width));
        AppendLe16(file, uint32_t(height));
        file.push_back(0x87); // a local palette of 256 entries
        for (const TColor32 c : palette)
            file.insert(file.end(), {RedComponent(c), GreenComponent(c), BlueComponent(c)});
        const std::vector<uint8_t> data = GifImageData(indices);
        file.insert(file.end(), data.begin(), data.end());
    }
    file.push_back(0x3B);
    return file;
}

} // namespace lumora::test
