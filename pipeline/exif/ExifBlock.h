#pragma once

#include "pipeline/exif/ExifDirectoryWalk.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumora {

// The TIFF structure of an EXIF payload, after its "Exif", NUL and one more byte; empty without that header.
std::span<const uint8_t> ExifTiffStructure(std::span<const uint8_t> payload);

// The EXIF block in the payload of an EXIF segment, walked once and edited in place. Nothing in it ever
// moves: values keep their place, type and count, save for a directory's entries when its GPS pointer is
// taken out.
class TExifBlock {
  public:
    // The payload must outlive the block. Without the "Exif\0" header or a valid byte-order mark the block
    // has no entries and the edits leave it unchanged.
    explicit TExifBlock(std::span<uint8_t> payload);

    const std::optional<TExifDirectoryWalk>& Walk() const { return FWalk; }
    std::span<const uint8_t> Tiff() const { return FTiff; }

    // Writes the text over the Software value in its stored length: cut to one byte less than that
    // length, then NUL bytes up to the end. Without a Software entry nothing is added.
    void SetSoftware(std::string_view text);

    // Sets the width and height entries to the new size in their own type and byte order, when both were
    // recorded above 0 and the size differs from theirs. A size the entry's type cannot hold changes
    // neither.
    void SetDimensions(int width, int height);

    // Sets an Orientation entry that turns or mirrors the picture (2 to 8) to 1 in its own type, for a
    // picture whose pixels were turned upright. Other values are left as they are.
    void SetOrientationUpright();

    // Takes the GPS directory out as RemoveGpsDirectory does, then walks the block again: the entries after
    // a GPS pointer move.
    void RemoveGps();

  private:
    std::span<uint8_t> FTiff;
    std::optional<TExifDirectoryWalk> FWalk;
};

} // namespace lumora
