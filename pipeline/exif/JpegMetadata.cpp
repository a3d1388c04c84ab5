/*
 * Decodes the orientation, profile and XMP packet from a JPEG's segments, while the EXIF, IPTC,
 * comment and extended XMP segments pass through as stored.
 */
#include "pipeline/exif/JpegMetadata.h"

#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/exif/xmp/XmpPacket.h"

namespace lumora {

TSourceMetadata JpegMetadata(TExifSegments segments) {
    TSourceMetadata metadata;
    metadata.Orientation =
        PictureOrientation(WalkExifDirectories(ExifTiffStructure(TExifSegments::Payload(segments.Exif))));
    metadata.IccProfile = ReassembleIccProfile(segments.IccChunks);
    metadata.Xmp = XmpPacketOfPayload(TExifSegments::Payload(segments.Xmp));
    // Moved only after the orientation has been read from these same bytes; moving earlier would
    // leave it nothing to read.
    metadata.Exif = std::move(segments.Exif);
    metadata.Iptc = std::move(segments.Iptc);
    metadata.Comment = std::move(segments.Comment);
    metadata.ExtendedXmp = std::move(segments.ExtendedXmp);
    return metadata;
}

} // namespace lumora
