// Feeds arbitrary bytes to the metadata readers as a JPEG, a PNG, a TIFF, a HEIF and a WebP file, then makes
// the edits and the layout a save makes, with the location and without; the same bytes also go to the
// directory walk as the head of a TIFF, as the watermark date reads it.
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/ExifWriter.h"
#include "pipeline/exif/SourceMetadata.h"
#include "pipeline/exif/xmp/ExtendedXmpParts.h"
#include "pipeline/exif/xmp/XmpPacket.h"
#include "pipeline/exif/xmp/XmpStructure.h"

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

bool HoldsLocation(const std::string& packet) {
    const std::optional<TXmpStructure> structure = ReadXmpStructure(packet);
    return !structure || std::ranges::any_of(structure->Properties, [](const TXmpProperty& property) {
        return IsXmpLocationProperty(property.Namespace, property.Name);
    });
}

// A result written without the location holds XMP only as well-formed packets with none of it: the standard
// packet, and the extended description it names, whole.
void RequireNoXmpLocation(const std::vector<uint8_t>& jpeg) {
    const TExifSegments segments = ReadExifSegments(jpeg);
    const std::string packet = XmpPacketOfPayload(TExifSegments::Payload(segments.Xmp));
    if (!packet.empty()) Require(!HoldsLocation(packet));
    if (segments.ExtendedXmp.empty()) return;
    const std::string guid = ExtendedXmpGuidNamed(packet);
    std::vector<TExtendedXmpPart> parts;
    for (const std::vector<uint8_t>& segment : segments.ExtendedXmp) {
        const std::optional<TExtendedXmpPart> part = ExtendedXmpPartOf(segment);
        Require(part && part->Guid == guid);
        parts.push_back(*part);
    }
    const std::optional<std::string> whole = AssembledExtendedXmp(parts);
    Require(whole && !HoldsLocation(*whole));
}

// A result's size less the padding of its standard XMP packet: a packet that fits one segment keeps its
// padding, one that does not gives it up, so only the rest can be compared between two results.
size_t SizeLessPadding(const std::vector<uint8_t>& jpeg) {
    const std::string packet = XmpPacketOfPayload(TExifSegments::Payload(ReadExifSegments(jpeg).Xmp));
    return jpeg.size() - (packet.size() - XmpWithoutPadding(packet).size());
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
            // The EXIF segment comes first, and its length stays true when a turned thumbnail resizes it:
            // the next segment starts right after it.
            Require(written.size() >= 6 && written[3] == 0xE1);
            const size_t length = size_t(written[4]) << 8 | written[5];
            Require(length >= 2 && written.size() > 4 + length && written[4 + length] == 0xFF);
            const std::span<const uint8_t> tiff = ExifTiffStructure(std::span(metadata.Exif).subspan(2));
            if (const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(tiff))
                ExifDateText(tiff, *walk);
        }
        // Taking the location out leaves none of it, and only ever clears or drops bytes, padding aside. A
        // packet split into extended XMP here is laid out anew, so there only the first holds.
        const std::vector<uint8_t> withoutLocation =
            ComposeResultJpeg(metadata, stream, 160, 120, TLocation::Removed).Bytes;
        Require(std::equal(stream.end() - kPictureAfterJfif, stream.end(),
                           withoutLocation.end() - kPictureAfterJfif));
        RequireNoXmpLocation(withoutLocation);
        const bool splitHere = metadata.ExtendedXmp.empty() && !ReadExifSegments(written).ExtendedXmp.empty();
        if (!splitHere) Require(SizeLessPadding(withoutLocation) <= SizeLessPadding(written));
    }

    // The same bytes as the head of a TIFF or NEF file, read for the watermark date.
    if (const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(bytes)) ExifDateText(bytes, *walk);
    return 0;
}
