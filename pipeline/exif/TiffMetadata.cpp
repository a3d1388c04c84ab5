/*
 * Walks the TIFF's directories once, then copies out the colour profile and XMP packet at the
 * places the walk found.
 */
#include "pipeline/exif/TiffMetadata.h"

#include "pipeline/exif/IccProfile.h"

namespace lumora {

TSourceMetadata ReadTiffMetadata(std::span<const uint8_t> tiff) {
    TSourceMetadata metadata;
    const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(tiff);
    metadata.Orientation = PictureOrientation(walk);
    if (!walk) return metadata;
    if (walk->IccProfile) {
        // The offset counts from the start of the file, as the walk was given all of it; subspan
        // checks no bounds, so the range must already lie inside.
        const std::span<const uint8_t> profile =
            tiff.subspan(walk->IccProfile->Offset, walk->IccProfile->Size);
        if (IsWholeIccProfile(profile)) metadata.IccProfile.assign(profile.begin(), profile.end());
    }
    if (walk->XmpPacket) {
        const std::span<const uint8_t> packet = tiff.subspan(walk->XmpPacket->Offset, walk->XmpPacket->Size);
        metadata.Xmp.assign(packet.begin(), packet.end());
    }
    return metadata;
}

} // namespace lumora
