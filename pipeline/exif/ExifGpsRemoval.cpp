#include "pipeline/exif/ExifGpsRemoval.h"

#include "pipeline/exif/ExifByteOrder.h"
#include "pipeline/exif/ExifDirectoryWalk.h"

#include <algorithm>
#include <optional>

namespace lumora {

namespace {

constexpr uint16_t kTagGpsOffset = 0x8825;
constexpr size_t kEntrySize = 12;
constexpr size_t kNextLinkSize = 4;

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

void Clear(std::span<uint8_t> tiff, const TByteRange& range, const TByteRange& kept) {
    if (range.Overlaps(kept)) return;
    std::fill(tiff.begin() + long(range.Begin), tiff.begin() + long(range.End), uint8_t(0));
}

// Clears the GPS directory at offset and the values its entries point to.
void ClearGpsDirectory(std::span<uint8_t> tiff, const TExifByteOrder& order, uint64_t offset,
                       const TByteRange& firstDirectory) {
    const std::optional<TByteRange> directory = DirectoryRange(tiff, order, offset);
    if (!directory) return;
    const uint32_t count = order.Read16(tiff, directory->Begin);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory->Begin + 2 + kEntrySize * i;
        const uint64_t size =
            uint64_t(order.Read32(tiff, entry + 4)) * ExifTypeSize(order.Read16(tiff, entry + 2));
        if (size <= 4) continue; // stored in the entry itself
        const uint64_t place = order.Read32(tiff, entry + 8);
        if (place + size <= tiff.size()) Clear(tiff, {size_t(place), size_t(place + size)}, firstDirectory);
    }
    Clear(tiff, *directory, firstDirectory);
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
    const std::optional<TByteRange> first = DirectoryRange(tiff, order, firstOffset == 0 ? 8 : firstOffset);
    if (!first) return;

    uint32_t count = order.Read16(tiff, first->Begin);
    for (uint32_t i = 0; i < count;) {
        const size_t entry = first->Begin + 2 + kEntrySize * i;
        if (order.Read16(tiff, entry) != kTagGpsOffset) {
            ++i;
            continue;
        }
        ClearGpsDirectory(tiff, order, order.Read32(tiff, entry + 8), *first);
        // The entries after it and the link to the next directory move up into its place.
        const size_t usedEnd = first->Begin + 2 + kEntrySize * count + kNextLinkSize;
        const size_t movedEnd = std::min(usedEnd, first->End);
        std::copy(tiff.begin() + long(entry + kEntrySize), tiff.begin() + long(movedEnd),
                  tiff.begin() + long(entry));
        std::fill(tiff.begin() + long(movedEnd - kEntrySize), tiff.begin() + long(movedEnd), uint8_t(0));
        order.Write16(tiff, first->Begin, uint16_t(--count));
    }
}

} // namespace lumora
