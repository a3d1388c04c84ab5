// Feeds arbitrary bytes to the metadata readers as a JPEG, a PNG, a TIFF, a HEIF and a WebP file, then makes the edits and
// the layout a save makes; the same bytes also go to the directory walk as the head of a TIFF, as the
// watermark date reads it.
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/exif/SourceMetadata.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace lumora;

namespace {

// A stream as the encoder starts it: SOI, a JFIF segment, then a table segment and EOI.
constexpr uint8_t kEncodedStream[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46,
                                      0xFF, 0xDB, 0x00, 0x03, 0x00, 0xFF, 0xD9};
constexpr size_t kPictureAfterJfif = sizeof kEncodedStream - 8;

void Require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (size_t(1) << 20)) return 0;
    const std::span<const uint8_t> bytes(data, size);
    const std::vector<uint8_t> stream(std::begin(kEncodedStream), std::end(kEncodedStream));

    for (const char* name : {"source.jpg", "source.png", "source.tif", "source.heic", "source.webp"}) {
        const TSourceMetadata metadata = ReadSourceMetadata(bytes, name);
        Require(metadata.Orientation >= 1 && metadata.Orientation <= 8);
        const std::vector<uint8_t> written = ComposeResultJpeg(metadata, stream, 160, 120).Bytes;
        // Every result is SOI, the carried segments, then the encoder's picture from its tables on.
        Require(written.size() >= 2 + kPictureAfterJfif && written[0] == 0xFF && written[1] == 0xD8);
        Require(
            std::equal(stream.end() - kPictureAfterJfif, stream.end(), written.end() - kPictureAfterJfif));
        if (!metadata.Exif.empty()) {
            // Edits never move or resize anything, so the EXIF segment keeps its own length.
            Require(written.size() >= 4 + metadata.Exif.size() && written[3] == 0xE1 &&
                    std::equal(metadata.Exif.begin(), metadata.Exif.begin() + 2, written.begin() + 4));
            const std::span<const uint8_t> tiff = ExifTiffStructure(std::span(metadata.Exif).subspan(2));
            if (const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(tiff))
                ExifDateText(tiff, *walk);
        }
        // Taking the location out only ever clears or drops bytes.
        const std::vector<uint8_t> withoutLocation =
            ComposeResultJpeg(metadata, stream, 160, 120, TLocation::Removed).Bytes;
        Require(withoutLocation.size() <= written.size() &&
                std::equal(stream.end() - kPictureAfterJfif, stream.end(),
                           withoutLocation.end() - kPictureAfterJfif));
    }

    // The same bytes as the head of a TIFF or NEF file, read for the watermark date.
    if (const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(bytes)) ExifDateText(bytes, *walk);
    return 0;
}
