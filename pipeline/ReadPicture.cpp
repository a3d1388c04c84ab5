#include "pipeline/ReadPicture.h"

#include "pipeline/core/Orientation.h"
#include "pipeline/exif/SourceMetadata.h"
#include "pipeline/formats/PictureReader.h"

namespace lumora {

TBitmap32 ReadPicture(const std::string& path, const TProgressHandler& onProgress, TFileStamp* stamp,
                      std::optional<TLevelCounts>* levels, TBackground background) {
    TStoredPicture picture =
        ReadStoredPicture(path, onProgress, stamp, levels, background, [&path](std::span<const uint8_t> file) {
            return ReadSourceMetadata(file, path).Orientation;
        });
    // Every step after this one, previews included, works on the picture as it is meant to be seen.
    TurnUpright(picture.Pixels, picture.Orientation);
    return std::move(picture.Pixels);
}

} // namespace lumora
