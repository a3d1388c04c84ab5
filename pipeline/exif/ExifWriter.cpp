#include "pipeline/exif/ExifWriter.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/exif/ExifBlock.h"

namespace lumora {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;

void AppendSegment(std::vector<uint8_t>& out, uint8_t marker, std::span<const uint8_t> segment) {
    out.push_back(kMarkerPrefix);
    out.push_back(marker);
    out.insert(out.end(), segment.begin(), segment.end());
}

// Where the picture proper starts in the encoder's stream: after SOI and, each only when it comes next in
// this order, an APP0, APP1, APP13 and COM segment.
size_t PictureStart(std::span<const uint8_t> stream) {
    if (stream.size() < 2 || stream[0] != kMarkerPrefix || stream[1] != 0xD8)
        throw ELumoraError("The encoded picture does not start as a JPEG stream");
    size_t pos = 2;
    for (const uint8_t marker : {0xE0, 0xE1, 0xED, 0xFE}) {
        if (stream.size() - pos < 4 || stream[pos] != kMarkerPrefix || stream[pos + 1] != marker) continue;
        const size_t length = size_t(stream[pos + 2]) << 8 | stream[pos + 3];
        if (stream.size() - pos - 2 < length) throw ELumoraError("The encoded picture ends inside a segment");
        pos += 2 + length;
    }
    return pos;
}

} // namespace

std::vector<uint8_t> ComposeExifJpeg(const TExifSegments& segments, std::span<const uint8_t> encodedStream) {
    const std::span<const uint8_t> picture = encodedStream.subspan(PictureStart(encodedStream));
    std::vector<uint8_t> out;
    out.reserve(2 + 2 * 3 + segments.Exif.size() + segments.Iptc.size() + segments.Comment.size() +
                picture.size());
    out.push_back(kMarkerPrefix);
    out.push_back(0xD8);
    AppendSegment(out, 0xE1, segments.Exif);
    if (!segments.Iptc.empty()) AppendSegment(out, 0xED, segments.Iptc);
    if (!segments.Comment.empty()) AppendSegment(out, 0xFE, segments.Comment);
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

std::vector<uint8_t> AddSourceExif(const std::string& sourcePath, std::vector<uint8_t> encodedStream,
                                   int width, int height) {
    if (!HasJpegExtension(sourcePath)) return encodedStream;
    TExifSegments segments = ReadExifSegments(sourcePath);
    if (segments.Exif.empty()) return encodedStream;
    TExifBlock block(std::span<uint8_t>(segments.Exif).subspan(2));
    block.SetSoftware(kExifSoftwareName);
    block.SetDimensions(width, height);
    return ComposeExifJpeg(segments, encodedStream);
}

} // namespace lumora
