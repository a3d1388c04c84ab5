#pragma once

#include "pipeline/exif/MetadataLocation.h"
#include "pipeline/exif/SourceMetadata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

inline constexpr char kExifSoftwareName[] = "Lumora";

// A result's bytes, and what of its source's metadata could not be carried, each said in a sentence.
struct TResultJpeg {
    std::vector<uint8_t> Bytes{};
    std::vector<std::string> LeftOut{};
};

// The file written for a picture of width x height encoded from a source with this metadata. Its pixels are
// upright, so the carried EXIF and XMP say so, and they give its new size.
// - With an EXIF segment: SOI; that segment with its Software value set to "Lumora", its pixel dimensions set
//   and its Orientation set to 1 in place, its thumbnail turned with the picture (TurnExifThumbnail);
//   the colour profile in APP2 segments; the XMP as CarryXmp gives it (a packet too large for one segment
//   split into extended XMP); the IPTC and comment segments; then the encoded stream from its first segment
//   after SOI and any leading APP0, APP1, APP13 and COM (so from the quantisation tables on with libjpeg's
//   output). Without the location, the EXIF block has no GPS directory and the XMP packet none of its
//   location properties.
// - Without one, but with a profile or XMP: the encoder's SOI and JFIF segment, then the same segments.
// - With neither: the encoded stream as it is.
// An EXIF block the source had but too large for a segment (TSourceMetadata::UncarriedExifSize) is told in
// LeftOut, with the XMP that could not be carried.
TResultJpeg ComposeResultJpeg(TSourceMetadata metadata, std::vector<uint8_t> encodedStream, int width,
                              int height, TLocation location = TLocation::Kept);

// The bytes to write for a picture encoded from the source at sourcePath, laid out as ComposeResultJpeg does
// with the source's metadata. Unreadable metadata never fails the save.
TResultJpeg AddSourceMetadata(const std::string& sourcePath, std::vector<uint8_t> encodedStream, int width,
                              int height, TLocation location = TLocation::Kept);

} // namespace lumora
