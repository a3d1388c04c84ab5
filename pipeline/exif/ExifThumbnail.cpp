#include "pipeline/exif/ExifThumbnail.h"

#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/ExifTags.h"
#include "pipeline/exif/JpegMarkers.h"
#include "pipeline/exif/ThumbnailTransform.h"

#include <algorithm>
#include <optional>
#include <span>

namespace lumora {

namespace {

constexpr size_t kLengthBytes = 2;
constexpr size_t kExifHeaderSize = 6; // "Exif", NUL and one more byte
constexpr size_t kTiffStart = kLengthBytes + kExifHeaderSize;
constexpr size_t kEntrySize = 12;
constexpr size_t kLinkSize = 4;

// An entry of IFD1 that holds one SHORT or LONG: its value and where that value is stored.
struct TNumberEntry {
    uint16_t Type = kExifTypeLong;
    uint32_t Value = 0;
    size_t Offset = 0;
};

// Where IFD0 links to IFD1, the bytes IFD1 takes, and the entries of IFD1 about its thumbnail.
struct TThumbnailDirectory {
    size_t Link = 0;
    size_t Begin = 0;
    size_t End = 0;
    std::optional<TNumberEntry> Offset, Length, Width, Height, Orientation;
};

std::span<uint8_t> TiffOf(std::vector<uint8_t>& segment) {
    return ExifTiffStructure(TExifSegments::Payload(segment)).empty()
               ? std::span<uint8_t>()
               : std::span<uint8_t>(segment).subspan(kTiffStart);
}

std::optional<TNumberEntry> NumberEntry(std::span<const uint8_t> tiff, const TExifByteOrder& order,
                                        size_t entry) {
    const uint16_t type = order.Read16(tiff, entry + 2);
    if (order.Read32(tiff, entry + 4) != 1 || (type != kExifTypeShort && type != kExifTypeLong))
        return std::nullopt;
    const size_t at = entry + 8;
    return TNumberEntry{type, type == kExifTypeShort ? order.Read16(tiff, at) : order.Read32(tiff, at), at};
}

// IFD1 as far as its entries lie inside the structure; none when IFD0 does not, or links to no IFD1.
std::optional<TThumbnailDirectory> FindThumbnailDirectory(std::span<const uint8_t> tiff,
                                                          const TExifDirectoryWalk& walk) {
    const TExifByteOrder& order = walk.ByteOrder;
    const uint64_t first = walk.FirstDirectory;
    if (first + 2 > tiff.size()) return std::nullopt;
    const uint64_t link = first + 2 + kEntrySize * order.Read16(tiff, size_t(first));
    if (link + kLinkSize > tiff.size()) return std::nullopt;
    const uint64_t begin = order.Read32(tiff, size_t(link));
    if (begin == 0) return std::nullopt;
    TThumbnailDirectory directory;
    directory.Link = size_t(link);
    if (begin + 2 > tiff.size()) return directory;
    const uint32_t count = order.Read16(tiff, size_t(begin));
    const uint64_t end = begin + 2 + kEntrySize * count + kLinkSize;
    if (end > tiff.size()) return directory;
    directory.Begin = size_t(begin);
    directory.End = size_t(end);
    for (size_t entry = directory.Begin + 2; entry + kLinkSize < directory.End; entry += kEntrySize) {
        const std::optional<TNumberEntry> number = NumberEntry(tiff, order, entry);
        switch (order.Read16(tiff, entry)) {
        case kTagThumbnailOffset:
            directory.Offset = number;
            break;
        case kTagThumbnailLength:
            directory.Length = number;
            break;
        case kTagImageWidth:
            directory.Width = number;
            break;
        case kTagImageLength:
            directory.Height = number;
            break;
        case kTagOrientation:
            directory.Orientation = number;
            break;
        default:
            break;
        }
    }
    return directory;
}

bool Overlap(size_t begin, size_t end, size_t otherBegin, size_t otherEnd) {
    return begin < otherEnd && otherBegin < end;
}

// The thumbnail's bytes: inside the structure and clear of the directory entries edited here, or none.
std::optional<std::span<const uint8_t>> ThumbnailBytes(std::span<const uint8_t> tiff,
                                                       const TThumbnailDirectory& directory) {
    if (!directory.Offset || !directory.Length || directory.End == 0) return std::nullopt;
    const uint64_t begin = directory.Offset->Value, end = begin + directory.Length->Value;
    if (begin == end || end > tiff.size()) return std::nullopt;
    if (Overlap(begin, end, directory.Link, directory.Link + kLinkSize) ||
        Overlap(begin, end, directory.Begin, directory.End))
        return std::nullopt;
    return tiff.subspan(size_t(begin), size_t(end - begin));
}

// Puts the turned thumbnail into the structure and gives its offset; none when the segment could not hold
// it. The old one's bytes are cleared. A thumbnail followed by nothing but padding ends the block, as
// cameras write it, and the new one takes its place whatever its size; elsewhere one that grew goes to the
// end of the block, as nothing in the block may move.
std::optional<size_t> PlaceThumbnail(std::vector<uint8_t>& segment, size_t oldOffset, size_t oldLength,
                                     std::span<const uint8_t> thumbnail) {
    const size_t tiffSize = segment.size() - kTiffStart;
    const auto tiff = segment.begin() + kTiffStart;
    const size_t oldEnd = oldOffset + oldLength;
    const bool endsBlock = std::all_of(tiff + long(oldEnd), segment.end(), [](uint8_t b) { return b == 0; });
    const size_t offset = endsBlock || thumbnail.size() <= oldLength ? oldOffset : tiffSize + tiffSize % 2;
    const size_t newTiffSize =
        endsBlock ? offset + thumbnail.size() : std::max(tiffSize, offset + thumbnail.size());
    if (kExifHeaderSize + newTiffSize > kMaxSegmentPayload) return std::nullopt;
    std::fill(tiff + long(oldOffset), tiff + long(oldEnd), uint8_t(0));
    segment.resize(kTiffStart + newTiffSize);
    std::copy(thumbnail.begin(), thumbnail.end(), segment.begin() + long(kTiffStart + offset));
    return offset;
}

void SetNumber(std::span<uint8_t> tiff, const TExifByteOrder& order, const std::optional<TNumberEntry>& entry,
               uint32_t value) {
    if (!entry) return;
    if (entry->Type == kExifTypeShort)
        order.Write16(tiff, entry->Offset, uint16_t(value));
    else
        order.Write32(tiff, entry->Offset, value);
}

void SetSegmentLength(std::vector<uint8_t>& segment) {
    segment[0] = uint8_t(segment.size() >> 8);
    segment[1] = uint8_t(segment.size());
}

} // namespace

void TurnExifThumbnail(std::vector<uint8_t>& segment, uint32_t orientation) {
    if (!IsTurningOrientation(orientation)) return;
    std::span<uint8_t> tiff = TiffOf(segment);
    const std::optional<TExifDirectoryWalk> walk = WalkExifDirectories(tiff);
    if (!walk) return;
    const std::optional<TThumbnailDirectory> directory = FindThumbnailDirectory(tiff, *walk);
    if (!directory) return;
    const TExifByteOrder& order = walk->ByteOrder;

    const std::optional<std::span<const uint8_t>> thumbnail = ThumbnailBytes(tiff, *directory);
    const std::optional<TTurnedJpeg> turned =
        thumbnail ? TurnJpegUpright(*thumbnail, orientation) : std::nullopt;
    // Dropping the thumbnail keeps all the rest of the metadata within the one segment.
    const std::optional<size_t> offset =
        turned ? PlaceThumbnail(segment, directory->Offset->Value, thumbnail->size(), turned->Bytes)
               : std::nullopt;
    if (!offset) {
        order.Write32(tiff, directory->Link, 0);
        return;
    }
    tiff = TiffOf(segment);
    SetNumber(tiff, order, directory->Offset, uint32_t(*offset));
    SetNumber(tiff, order, directory->Length, uint32_t(turned->Bytes.size()));
    SetNumber(tiff, order, directory->Width, uint32_t(turned->Width));
    SetNumber(tiff, order, directory->Height, uint32_t(turned->Height));
    SetNumber(tiff, order, directory->Orientation, kOrientationUpright);
    SetSegmentLength(segment);
}

} // namespace lumora
