// Feeds arbitrary bytes to the metadata reader as a JPEG head and as a TIFF head, then makes the edits and
// the layout a save makes.
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/ExifWriter.h"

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

    TExifSegments segments = ReadExifSegments(bytes);
    if (!segments.Exif.empty()) {
        const size_t exifSize = segments.Exif.size();
        TExifBlock block(std::span<uint8_t>(segments.Exif).subspan(2));
        block.SetSoftware(kExifSoftwareName);
        block.SetDimensions(160, 120);
        if (block.Walk()) ExifDateText(block.Tiff(), *block.Walk());
        // Edits never move or resize anything, so the segment is written back with its own length.
        Require(segments.Exif.size() == exifSize);
        const std::vector<uint8_t> written = ComposeExifJpeg(segments, kEncodedStream);
        const size_t carried = 2 + exifSize + (segments.Iptc.empty() ? 0 : 2 + segments.Iptc.size()) +
                               (segments.Comment.empty() ? 0 : 2 + segments.Comment.size());
        Require(written.size() == 2 + carried + kPictureAfterJfif);
    }

    // The same bytes as the head of a TIFF or NEF file, read for the watermark date.
    if (const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(bytes)) ExifDateText(bytes, *walk);
    return 0;
}
