#include "pipeline/exif/ExifWriter.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifThumbnail.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/exif/JpegMarkers.h"
#include "pipeline/exif/xmp/CarriedXmp.h"

#include <initializer_list>

namespace lumora {

namespace {

void AppendSegment(std::vector<uint8_t>& out, uint8_t marker, std::span<const uint8_t> segment) {
    out.push_back(kMarkerPrefix);
    out.push_back(marker);
    out.insert(out.end(), segment.begin(), segment.end());
}

// Where the encoder's stream goes on after SOI and, each only when it comes next in this order, the
// segments with the given markers.
size_t AfterLeadingSegments(std::span<const uint8_t> stream, std::initializer_list<uint8_t> markers) {
    if (stream.size() < 2 || stream[0] != kMarkerPrefix || stream[1] != 0xD8)
        throw ELumoraError("The encoded picture does not start as a JPEG stream");
    size_t pos = 2;
    for (const uint8_t marker : markers) {
        if (stream.size() - pos < 4 || stream[pos] != kMarkerPrefix || stream[pos + 1] != marker) continue;
        const size_t length = size_t(stream[pos + 2]) << 8 | stream[pos + 3];
        if (stream.size() - pos - 2 < length) throw ELumoraError("The encoded picture ends inside a segment");
        pos += 2 + length;
    }
    return pos;
}

// The edits that leave every byte of the EXIF block in its place; gives the Orientation they set upright.
uint32_t EditExifInPlace(std::span<uint8_t> payload, int width, int height, TLocation location) {
    TExifBlock block(payload);
    const uint32_t orientation = PictureOrientation(block.Walk());
    block.SetSoftware(kExifSoftwareName);
    block.SetDimensions(width, height);
    block.SetOrientationUpright();
    if (location == TLocation::Removed) block.RemoveGps();
    return orientation;
}

} // namespace

TResultJpeg ComposeResultJpeg(TSourceMetadata metadata, std::vector<uint8_t> encodedStream, int width,
                              int height, TLocation location) {
    const bool withExif = !metadata.Exif.empty();
    if (withExif) {
        const uint32_t orientation = EditExifInPlace(
            std::span<uint8_t>(metadata.Exif).subspan(std::min<size_t>(2, metadata.Exif.size())), width,
            height, location);
        // Last, as the thumbnail may move and the block grow; and after the GPS directory is gone, as a
        // thumbnail that cannot be turned takes IFD1, and whatever it links, out of the walk.
        TurnExifThumbnail(metadata.Exif, orientation);
    }
    TCarriedXmp xmp =
        CarryXmp(std::move(metadata.Xmp), std::move(metadata.ExtendedXmp), location, width, height);
    TResultJpeg result{.LeftOut = std::move(xmp.LeftOut)};
    if (metadata.UncarriedExifSize > 0)
        result.LeftOut.insert(result.LeftOut.begin(),
                              "its EXIF block (" + std::to_string(metadata.UncarriedExifSize) +
                                  " bytes) is larger than a JPEG segment holds; it was left out");
    const std::vector<std::vector<uint8_t>> profile = IccProfileSegments(metadata.IccProfile);
    if (!withExif && profile.empty() && xmp.Segments.empty()) {
        result.Bytes = std::move(encodedStream);
        return result;
    }

    // The segments go in place of the encoder's leading ones, within the stream's own memory: a copy of a
    // large picture's stream would cost as much again.
    std::vector<uint8_t>& stream = encodedStream;
    // Without EXIF the encoder's JFIF segment stays, right after SOI.
    const size_t pictureStart = withExif ? AfterLeadingSegments(stream, {kApp0, kApp1, kApp13, kComment})
                                         : AfterLeadingSegments(stream, {kApp0});
    const size_t replacedStart = withExif ? 2 : pictureStart;
    size_t carried = metadata.Exif.size() + metadata.Iptc.size() + metadata.Comment.size();
    for (const auto& segments : {profile, xmp.Segments})
        for (const std::vector<uint8_t>& segment : segments)
            carried += 2 + segment.size();
    std::vector<uint8_t> segments;
    segments.reserve(2 * 4 + carried);
    if (withExif) AppendSegment(segments, kApp1, metadata.Exif);
    for (const std::vector<uint8_t>& segment : profile)
        AppendSegment(segments, kApp2, segment);
    for (const std::vector<uint8_t>& segment : xmp.Segments)
        AppendSegment(segments, kApp1, segment);
    if (!metadata.Iptc.empty()) AppendSegment(segments, kApp13, metadata.Iptc);
    if (!metadata.Comment.empty()) AppendSegment(segments, kComment, metadata.Comment);
    stream.erase(stream.begin() + long(replacedStart), stream.begin() + long(pictureStart));
    stream.insert(stream.begin() + long(replacedStart), segments.begin(), segments.end());
    result.Bytes = std::move(stream);
    return result;
}

TResultJpeg AddSourceMetadata(const std::string& sourcePath, std::vector<uint8_t> encodedStream, int width,
                              int height, TLocation location) {
    return ComposeResultJpeg(ReadSourceMetadata(sourcePath), std::move(encodedStream), width, height,
                             location);
}

} // namespace lumora
