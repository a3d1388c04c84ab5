/*
 * Turns a bare TIFF structure, with or without the JPEG EXIF header in front, into a storable
 * segment, a size or an orientation. Each entry point works on the bytes behind that header, so
 * all three judge the same structure. One that can be walked leads either to a segment or to a
 * non-zero uncarried size, not to both.
 */
#include "pipeline/exif/ExifTiffSegment.h"

#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/JpegMarkers.h"
#include "pipeline/exif/SourceMetadata.h"

#include <array>

namespace lumora {

namespace {

constexpr std::array<uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};

std::span<const uint8_t> WithoutExifHeader(std::span<const uint8_t> tiff) {
    const std::span<const uint8_t> behindHeader = ExifTiffStructure(tiff);
    return behindHeader.empty() ? tiff : behindHeader;
}

} // namespace

uint32_t OrientationOfBareExif(std::span<const uint8_t> tiff) {
    return PictureOrientation(WalkExifDirectories(WithoutExifHeader(tiff)));
}

std::vector<uint8_t> ExifSegmentOfTiff(std::span<const uint8_t> tiff) {
    tiff = WithoutExifHeader(tiff);
    // The six header bytes count towards the limit, so the largest structure that fits has
    // kMaxSegmentPayload - 6 bytes.
    if (!WalkExifDirectories(tiff) || kExifHeader.size() + tiff.size() > kMaxSegmentPayload) return {};
    return StoredSegment(kExifHeader, tiff);
}

size_t UncarriedExifSize(std::span<const uint8_t> tiff) {
    tiff = WithoutExifHeader(tiff);
    if (kExifHeader.size() + tiff.size() <= kMaxSegmentPayload || !WalkExifDirectories(tiff)) return 0;
    return tiff.size();
}

void TakeBareExif(std::span<const uint8_t> tiff, TSourceMetadata& metadata) {
    metadata.Exif = ExifSegmentOfTiff(tiff);
    metadata.UncarriedExifSize = UncarriedExifSize(tiff);
    metadata.Orientation = OrientationOfBareExif(tiff);
}

} // namespace lumora
