#include "pipeline/exif/ExifGpsRemoval.h"

#include "pipeline/exif/ExifByteOrder.h"
#include "pipeline/exif/ExifDirectoryWalk.h"
#include "pipeline/exif/ExifTags.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace lumora {

namespace {

constexpr uint16_t kExifTypeIfd = 13;
constexpr size_t kEntrySize = 12;
constexpr size_t kNextLinkSize = 4;
// A camera writes a handful of directories; a hostile chain of thousands would only cost time.
constexpr size_t kMaxDirectories = 256;

// A run of bytes in the structure: [Begin, End).
struct TByteRange {
    size_t Begin = 0;
    size_t End = 0;
    bool Overlaps(const TByteRange& other) const { return Begin < other.End && other.Begin < End; }
};

// The entries of a directory and the link after them, as far as they lie inside the structure; none when
// its count does not.
std::optional<TByteRange> DirectoryRange(std::span<const uint8_t> tiff, const TExifByteOrder& order,
                                         uint64_t offset) {
    if (offset + 2 > tiff.size()) return std::nullopt;
    const uint64_t entriesEnd = offset + 2 + kEntrySize * order.Read16(tiff, size_t(offset));
    if (entriesEnd > tiff.size()) return std::nullopt;
    return TByteRange{size_t(offset), size_t(std::min<uint64_t>(entriesEnd + kNextLinkSize, tiff.size()))};
}

// Every directory but the GPS ones, wherever a reader could meet a GPS pointer: the chain of pictures from
// IFD0 on (IFD1 holds the thumbnail's) and the EXIF, SubIFD and interoperability directories of each.
// Each directory once; at most kMaxDirectories offsets are followed, so hostile links cost little time.
std::vector<TByteRange> DirectoriesBesideGps(std::span<const uint8_t> tiff, const TExifByteOrder& order,
                                             uint64_t firstOffset) {
    std::vector<TByteRange> directories;
    std::set<uint64_t> followed;
    std::vector<uint64_t> pending;
    const auto follow = [&](uint64_t offset) {
        // 0 ends a chain of links.
        if (offset != 0 && followed.size() < kMaxDirectories && followed.insert(offset).second)
            pending.push_back(offset);
    };
    follow(firstOffset);
    while (!pending.empty()) {
        const std::optional<TByteRange> directory = DirectoryRange(tiff, order, pending.back());
        pending.pop_back();
        if (!directory) continue;
        directories.push_back(*directory);
        const size_t entriesEnd = directory->Begin + 2 + kEntrySize * order.Read16(tiff, directory->Begin);
        if (entriesEnd + kNextLinkSize <= tiff.size()) follow(order.Read32(tiff, entriesEnd));
        for (size_t entry = directory->Begin + 2; entry < entriesEnd; entry += kEntrySize) {
            const uint16_t tag = order.Read16(tiff, entry);
            if (tag != kTagExifOffset && tag != kTagSubIfds && tag != kTagInteroperabilityOffset) continue;
            const uint16_t type = order.Read16(tiff, entry + 2);
            if (type != kExifTypeShort && type != kExifTypeLong && type != kExifTypeIfd) continue;
            const uint64_t valueSize = ExifTypeSize(type);
            const uint64_t count = order.Read32(tiff, entry + 4);
            const uint64_t place = count * valueSize <= 4 ? entry + 8 : order.Read32(tiff, entry + 8);
            if (place + count * valueSize > tiff.size()) continue;
            // More links in one entry than directories followed could only repeat or lead nowhere.
            for (uint64_t i = 0; i < std::min<uint64_t>(count, kMaxDirectories); ++i) {
                const size_t at = size_t(place + i * valueSize);
                follow(type == kExifTypeShort ? order.Read16(tiff, at) : order.Read32(tiff, at));
            }
        }
    }
    return directories;
}

// Clears the range unless it shares a byte with a directory that stays.
void Clear(std::span<uint8_t> tiff, const TByteRange& range, const std::vector<TByteRange>& kept) {
    if (std::ranges::any_of(kept, [&](const TByteRange& directory) { return range.Overlaps(directory); }))
        return;
    std::fill(tiff.begin() + long(range.Begin), tiff.begin() + long(range.End), uint8_t(0));
}

// Clears the GPS directory at offset and the values its entries point to.
void ClearGpsDirectory(std::span<uint8_t> tiff, const TExifByteOrder& order, uint64_t offset,
                       const std::vector<TByteRange>& kept) {
    const std::optional<TByteRange> directory = DirectoryRange(tiff, order, offset);
    if (!directory) return;
    const uint32_t count = order.Read16(tiff, directory->Begin);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory->Begin + 2 + kEntrySize * i;
        const uint64_t size =
            uint64_t(order.Read32(tiff, entry + 4)) * ExifTypeSize(order.Read16(tiff, entry + 2));
        if (size <= 4) continue; // stored in the entry itself
        const uint64_t place = order.Read32(tiff, entry + 8);
        if (place + size <= tiff.size()) Clear(tiff, {size_t(place), size_t(place + size)}, kept);
    }
    Clear(tiff, *directory, kept);
}

// Takes every GPS pointer out of the directory at offset in one pass: the other entries and the link to the
// next directory move up in their order, the count drops and the freed bytes become 0. Adds the offsets
// the pointers held to gpsDirectories, up to a number no camera comes near.
void RemoveGpsPointers(std::span<uint8_t> tiff, const TExifByteOrder& order, size_t offset,
                       std::set<uint32_t>& gpsDirectories) {
    // Read again: in a hostile layout an earlier removal may have changed this directory too.
    const std::optional<TByteRange> directory = DirectoryRange(tiff, order, offset);
    if (!directory) return;
    const size_t entriesBegin = directory->Begin + 2;
    const size_t entriesEnd = entriesBegin + kEntrySize * order.Read16(tiff, directory->Begin);
    size_t keptEnd = entriesBegin;
    for (size_t entry = entriesBegin; entry < entriesEnd; entry += kEntrySize) {
        if (order.Read16(tiff, entry) == kTagGpsOffset) {
            if (gpsDirectories.size() < kMaxDirectories) gpsDirectories.insert(order.Read32(tiff, entry + 8));
            continue;
        }
        if (keptEnd != entry)
            std::copy_n(tiff.begin() + long(entry), kEntrySize, tiff.begin() + long(keptEnd));
        keptEnd += kEntrySize;
    }
    if (keptEnd == entriesEnd) return;
    // The link may be cut short by the end of the structure; what there is of it moves.
    const size_t linkSize = directory->End - entriesEnd;
    std::copy_n(tiff.begin() + long(entriesEnd), linkSize, tiff.begin() + long(keptEnd));
    std::fill(tiff.begin() + long(keptEnd + linkSize), tiff.begin() + long(directory->End), uint8_t(0));
    order.Write16(tiff, directory->Begin, uint16_t((keptEnd - entriesBegin) / kEntrySize));
}

} // namespace

void RemoveGpsDirectory(std::span<uint8_t> tiff) {
    if (tiff.size() < 8) return;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!little && !big) return;
    const TExifByteOrder order(big);
    const uint32_t firstOffset = order.Read32(tiff, 4);
    // The same reading of a 0 offset as the directory walk's.
    const std::vector<TByteRange> directories =
        DirectoriesBesideGps(tiff, order, firstOffset == 0 ? 8 : firstOffset);
    std::set<uint32_t> gpsDirectories;
    for (const TByteRange& directory : directories)
        RemoveGpsPointers(tiff, order, directory.Begin, gpsDirectories);
    for (const uint32_t gpsDirectory : gpsDirectories)
        ClearGpsDirectory(tiff, order, gpsDirectory, directories);
}

} // namespace lumora
