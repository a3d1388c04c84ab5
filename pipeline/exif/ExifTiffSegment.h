#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

struct TSourceMetadata;

// Containers other than JPEG (HEIF, WebP) store EXIF as a bare TIFF structure, some writers with the
// "Exif", NUL, NUL header of a JPEG segment in front. This gives the JPEG APP1 segment that carries it,
// stored as TExifSegments keeps one (length bytes and payload), so the result takes it as it takes a JPEG's.
// Empty when the structure has no valid byte-order mark or is too large for one segment.
std::vector<uint8_t> ExifSegmentOfTiff(std::span<const uint8_t> tiff);

// The size of a valid structure too large for one segment, which a result cannot carry; 0 for any other.
size_t UncarriedExifSize(std::span<const uint8_t> tiff);

// The Orientation value of such a structure (1 when it has none or cannot be read).
uint32_t OrientationOfBareExif(std::span<const uint8_t> tiff);

// All three into a source's metadata, for a container whose EXIF also says how its pixels are turned (WebP,
// PNG): the segment a result carries, or the size of one too large to be carried, and the orientation.
void TakeBareExif(std::span<const uint8_t> tiff, TSourceMetadata& metadata);

} // namespace lumora
