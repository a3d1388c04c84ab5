#include "pipeline/exif/ExifGpsRemoval.h"

#include "pipeline/exif/ExifByteOrder.h"
#include "pipeline/exif/ExifDirectoryWalk.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace lumora {

namespace {

enum : uint16_t {
    kTagSubIfds = 0x014A,
    kTagExifOffset = 0x8769,
    kTagGpsOffset = 0x8825,
    kTagInteroperabilityOffset = 0xA005,
};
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
// Each directory once, in the order met.
std::vector<TByteRange> DirectoriesBesideGps(std::span<const uint8_t> tiff, const TExifByteOrder& order,
                                             uint64_t firstOffset) {
    std::vector<TByteRange> directories;
    std::set<uint64_t> seen;
    std::vector<uint64_t> pending = {firstOffset};
    while (!pending.empty() && directories.size() < kMaxDirectories) {
        const uint64_t offset = pending.back();
        pending.pop_back();
        // 0 ends a chain of links.
        if (offset == 0 || !seen.insert(offset).second) continue;
        const std::optional<TByteRange> directory = DirectoryRange(tiff, order, offset);
        if (!directory) continue;
        directories.push_back(*directory);
        const size_t entriesEnd = directory->Begin + 2 + kEntrySize * order.Read16(tiff, directory->Begin);
        if (entriesEnd + kNextLinkSize <= tiff.size()) pending.push_back(order.Read32(tiff, entriesEnd));
        for (size_t entry = directory->Begin + 2; entry < entriesEnd; entry += kEntrySize) {
            const uint16_t tag = order.Read16(tiff, entry);
            if (tag != kTagExifOffset && tag != kTagSubIfds && tag != kTagInteroperabilityOffset) continue;
            const uint16_t type = order.Read16(tiff, entry + 2);
            if (type != kExifTypeShort && type != kExifTypeLong && type != kExifTypeIfd) continue;
            const uint64_t valueSize = ExifTypeSize(type);
            const uint64_t size = order.Read32(tiff, entry + 4) * valueSize;
            const uint64_t place = size <= 4 ? entry + 8 : order.Read32(tiff, entry + 8);
            if (place + size > tiff.size()) continue;
            for (uint64_t at = place; at < place + size; at += valueSize)
                pending.push_back(type == kExifTypeShort ? order.Read16(tiff, size_t(at))
                                                         : order.Read32(tiff, size_t(at)));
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

// Takes every GPS pointer out of the directory at offset, clearing what it points to.
void RemoveGpsPointers(std::span<uint8_t> tiff, const TExifByteOrder& order, size_t offset,
                       const std::vector<TByteRange>& kept) {
    // Read again: in a hostile layout an earlier removal may have changed this directory too.
    const std::optional<TByteRange> directory = DirectoryRange(tiff, order, offset);
    if (!directory) return;
    uint32_t count = order.Read16(tiff, directory->Begin);
    for (uint32_t i = 0; i < count;) {
        const size_t entry = directory->Begin + 2 + kEntrySize * i;
        if (order.Read16(tiff, entry) != kTagGpsOffset) {
            ++i;
            continue;
        }
        ClearGpsDirectory(tiff, order, order.Read32(tiff, entry + 8), kept);
        // The entries after it and the link to the next directory move up into its place.
        const size_t usedEnd = directory->Begin + 2 + kEntrySize * count + kNextLinkSize;
        const size_t movedEnd = std::min(usedEnd, directory->End);
        std::copy(tiff.begin() + long(entry + kEntrySize), tiff.begin() + long(movedEnd),
                  tiff.begin() + long(entry));
        std::fill(tiff.begin() + long(movedEnd - kEntrySize), tiff.begin() + long(movedEnd), uint8_t(0));
        order.Write16(tiff, directory->Begin, uint16_t(--count));
    }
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
    for (const TByteRange& directory : directories)
        RemoveGpsPointers(tiff, order, directory.Begin, directories);
}

} // namespace lumora
