#pragma once

#include "pipeline/exif/ExifSegments.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

inline constexpr char kExifSoftwareName[] = "Lumora";

// The file that carries the source's metadata: SOI, the EXIF segment, the IPTC and comment segments when
// kept, then the encoded stream from its first segment after SOI and any leading APP0, APP1, APP13 and COM
// (so from the quantisation tables on with libjpeg's output). The EXIF segment must have been kept.
std::vector<uint8_t> ComposeExifJpeg(const TExifSegments& segments, std::span<const uint8_t> encodedStream);

// The bytes to write for a picture encoded from the source at sourcePath: when the source is a JPEG file
// (by extension) with an EXIF segment, that segment with its Software value set to "Lumora" and its pixel
// dimensions set to width x height, laid out as ComposeExifJpeg does; otherwise the encoded stream as it
// is. Unreadable metadata never fails the save.
std::vector<uint8_t> AddSourceExif(const std::string& sourcePath, std::vector<uint8_t> encodedStream,
                                   int width, int height);

} // namespace lumora
