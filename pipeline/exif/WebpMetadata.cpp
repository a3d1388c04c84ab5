/*
 * Visits the file's chunks in one pass, where a flag for each kind lets only the first EXIF, ICCP
 * and XMP chunk fill the result.
 */
#include "pipeline/exif/WebpMetadata.h"

#include "pipeline/exif/ExifTiffSegment.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/formats/web/WebpChunks.h"

namespace lumora {

TSourceMetadata ReadWebpMetadata(std::span<const uint8_t> webp) {
    TSourceMetadata metadata;
    bool exifSeen = false, profileSeen = false, xmpSeen = false;
    ForEachWebpChunk(webp, [&](std::string_view type, std::span<const uint8_t> chunk) {
        if (type == "EXIF" && !exifSeen) {
            exifSeen = true;
            TakeBareExif(chunk, metadata);
        } else if (type == "ICCP" && !profileSeen) {
            // Set before the check, so a first profile that is too large or not whole leaves
            // IccProfile empty even when a whole one follows.
            profileSeen = true;
            if (chunk.size() <= kMaxIccProfileSize && IsWholeIccProfile(chunk))
                metadata.IccProfile.assign(chunk.begin(), chunk.end());
        } else if (type == "XMP " && !xmpSeen) {
            xmpSeen = true;
            metadata.Xmp.assign(chunk.begin(), chunk.end());
        }
    });
    return metadata;
}

} // namespace lumora
