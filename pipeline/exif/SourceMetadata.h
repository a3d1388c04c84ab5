#pragma once

#include "pipeline/exif/ExifDirectoryWalk.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

// What a source picture's file says beyond its pixels, in the form its result carries it. Each format's
// reader fills what its files can hold; empty members mean the source has none.
struct TSourceMetadata {
    // How the decoded pixels are turned and mirrored to be seen upright, in EXIF's numbering (1 to 8).
    uint32_t Orientation = kOrientationUpright;
    // Segments carried as stored (length bytes and payload): the EXIF APP1, IPTC APP13 and comment.
    std::vector<uint8_t> Exif;
    std::vector<uint8_t> Iptc;
    std::vector<uint8_t> Comment;
    size_t UncarriedExifSize = 0; // the size of an EXIF block too large for a JPEG segment, which is not kept
    std::vector<uint8_t> IccProfile;               // the whole colour profile
    std::string Xmp;                               // the standard XMP packet
    std::vector<std::vector<uint8_t>> ExtendedXmp; // APP1 segments of extended XMP, as stored
};

// The metadata of a source file already read, chosen by the format its bytes are (PictureFormat): JPEG,
// PNG, TIFF, HEIF/AVIF and WebP. Other formats have none. Damaged metadata never fails: what cannot be read
// is left out.
TSourceMetadata ReadSourceMetadata(std::span<const uint8_t> file, const std::string& path);

// The same, reading the file; of a JPEG only its head. A file that cannot be read has none.
TSourceMetadata ReadSourceMetadata(const std::string& path);

} // namespace lumora
