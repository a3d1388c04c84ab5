/*
 * Visits the directories of a TIFF structure and notes where the values lie that the metadata code
 * reads or edits. WalkExifDirectories checks the byte-order mark and settles the start offset,
 * then TDirectoryWalker fills in the result, steered by a stack of open directories and a set of
 * offsets already seen. The places noted are offsets into the span walked, so they hold while its
 * entries stay put. ExifDateText and PictureOrientation work from the finished result.
 */
#include "pipeline/exif/ExifDirectoryWalk.h"

#include "pipeline/exif/ExifTags.h"

#include <set>
#include <vector>

namespace lumora {

namespace {

constexpr size_t kEntrySize = 12;
constexpr size_t kDateTextSize = 19;

bool IsUnsignedInteger(uint16_t type) {
    return type == kExifTypeShort || type == kExifTypeLong;
}

class TDirectoryWalker {
  public:
    TDirectoryWalker(std::span<const uint8_t> tiff, TExifDirectoryWalk& result)
        : FTiff(tiff), FOrder(result.ByteOrder), FResult(result) {}

    // Iterative, so that a long chain of nested directories in a hostile file cannot exhaust the stack;
    // the order of visits is still depth first, entry by entry.
    void Walk(uint64_t firstDirectory) {
        Enter(firstDirectory);
        while (!FOpen.empty()) {
            TOpenDirectory& directory = FOpen.back();
            if (directory.NextEntry == directory.EntryCount) {
                FOpen.pop_back();
                continue;
            }
            // The index advances before the visit, so a parent resumes at its following entry once
            // a nested directory is done. In a directory at 8 the entries start at 10, 22, 34.
            const size_t entry = directory.Offset + 2 + kEntrySize * directory.NextEntry++;
            // IFD0 is the first directory entered and stays at the bottom of the stack.
            VisitEntry(entry, FOpen.size() == 1); // may open a directory: `directory` is not used after this
        }
    }

  private:
    struct TOpenDirectory {
        size_t Offset;
        uint32_t EntryCount;
        uint32_t NextEntry;
    };

    void Enter(uint64_t offset) {
        // Marked before the bounds checks; without this a directory linking back to itself or to a
        // parent would be opened endlessly.
        if (!FVisited.insert(offset).second) return;
        if (offset + 2 > FTiff.size()) return;
        const uint32_t count = FOrder.Read16(FTiff, size_t(offset));
        // The whole entry table must fit, as VisitEntry reads its entry's 12 bytes unchecked.
        // Three entries at offset 8 need 8 + 2 + 36 = 46 bytes; the link after them is not
        // required.
        if (offset + 2 + kEntrySize * count > FTiff.size()) return;
        FOpen.push_back({size_t(offset), count, 0});
    }

    uint32_t ReadUnsigned(uint16_t type, size_t at) const {
        return type == kExifTypeShort ? FOrder.Read16(FTiff, at) : FOrder.Read32(FTiff, at);
    }

    void VisitEntry(size_t entry, bool inFirstDirectory) {
        const uint16_t tag = FOrder.Read16(FTiff, entry);
        const uint16_t type = FOrder.Read16(FTiff, entry + 2);
        // Multiplied in 64 bits, so a huge count cannot wrap to a small size and pass the bounds
        // check below.
        const uint64_t size = uint64_t(FOrder.Read32(FTiff, entry + 4)) * ExifTypeSize(type);
        if (size == 0) return;
        // Up to 4 bytes are stored in the entry itself: one SHORT takes 2 and sits at entry + 8,
        // while two LONGs take 8 and sit at the offset written there.
        const uint64_t place = size <= 4 ? entry + 8 : FOrder.Read32(FTiff, entry + 8);
        if (place + size > FTiff.size()) return;
        const TExifValuePlace value{size_t(place), size_t(size)};

        switch (tag) {
        case kTagExifOffset:
        case kTagSubIfds:
        case kTagInteroperabilityOffset:
            // One entry may hold several offsets; they are stacked in order, so the last one
            // opened is walked first.
            if (IsUnsignedInteger(type))
                for (size_t at = value.Offset; at < value.Offset + value.Size; at += ExifTypeSize(type))
                    Enter(ReadUnsigned(type, at));
            break;
        case kTagSoftware:
            if (!FResult.Software) FResult.Software = value;
            break;
        case kTagImageWidth:
        case kTagExifImageWidth:
            if (IsUnsignedInteger(type))
                FResult.Width = TExifDimensionEntry{type, ReadUnsigned(type, value.Offset), value.Offset};
            break;
        case kTagImageLength:
        case kTagExifImageLength:
            if (IsUnsignedInteger(type))
                FResult.Height = TExifDimensionEntry{type, ReadUnsigned(type, value.Offset), value.Offset};
            break;
        case kTagDateTime:
            FResult.DateTime = value;
            break;
        case kTagDateTimeOriginal:
            FResult.DateTimeOriginal = value;
            break;
        case kTagDateTimeDigitized:
            FResult.DateTimeDigitized = value;
            break;
        default:
            if (inFirstDirectory) VisitFirstDirectoryEntry(tag, type, value);
            break;
        }
    }

    void VisitFirstDirectoryEntry(uint16_t tag, uint16_t type, const TExifValuePlace& value) {
        if (tag == kTagOrientation && IsUnsignedInteger(type) && !FResult.Orientation)
            FResult.Orientation = TExifOrientationEntry{type, ReadUnsigned(type, value.Offset), value.Offset};
        else if (tag == kTagIccProfile && !FResult.IccProfile)
            FResult.IccProfile = value;
        else if (tag == kTagXmpPacket && !FResult.XmpPacket)
            FResult.XmpPacket = value;
    }

    std::span<const uint8_t> FTiff;
    TExifByteOrder FOrder;
    TExifDirectoryWalk& FResult;
    std::set<uint64_t> FVisited;
    std::vector<TOpenDirectory> FOpen;
};

} // namespace

uint64_t ExifTypeSize(uint16_t type) {
    // Indexed by type number: SHORT (3) gives 2 and LONG (4) gives 4. A size of 0 makes VisitEntry
    // skip the entry.
    constexpr uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < std::size(sizes) ? sizes[type] : 0;
}

std::optional<TExifDirectoryWalk> WalkExifDirectories(std::span<const uint8_t> tiff) {
    if (tiff.size() < 8) return std::nullopt;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!little && !big) return std::nullopt;

    TExifDirectoryWalk walk;
    // Must be set before the walker is built, which takes its own copy of the byte order.
    walk.ByteOrder = TExifByteOrder(big);
    const uint32_t firstDirectory = walk.ByteOrder.Read32(tiff, 4);
    walk.FirstDirectory = firstDirectory == 0 ? 8 : firstDirectory;
    TDirectoryWalker(tiff, walk).Walk(walk.FirstDirectory);
    return walk;
}

std::span<const uint8_t> ExifDateText(std::span<const uint8_t> tiff, const TExifDirectoryWalk& walk) {
    for (const auto& date : {walk.DateTime, walk.DateTimeOriginal, walk.DateTimeDigitized}) {
        if (!date) continue;
        // The first date recorded decides: when it lies too near the end, the later ones are not
        // tried.
        if (date->Offset + kDateTextSize > tiff.size()) return {};
        return tiff.subspan(date->Offset, kDateTextSize);
    }
    return {};
}

uint32_t PictureOrientation(const std::optional<TExifDirectoryWalk>& walk) {
    if (!walk || !walk->Orientation || !IsTurningOrientation(walk->Orientation->Value))
        return kOrientationUpright;
    return walk->Orientation->Value;
}

} // namespace lumora
