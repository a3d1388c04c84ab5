/*
 * Changes values inside an existing Exif block in place: the software text, the dimensions, the
 * orientation and the GPS data. One walk over the directories notes where the values lie, and the
 * setters write at those positions into the caller's bytes, so the block never changes its length.
 * An entry the walk did not find is not added.
 */
#include "pipeline/exif/ExifBlock.h"

#include "pipeline/exif/ExifGpsRemoval.h"

#include <algorithm>
#include <array>
#include <limits>

namespace lumora {

namespace {

// "Exif", NUL and one more byte; offsets in the block count from the byte-order mark after them.
constexpr size_t kTiffStart = 6;

bool Fits(const TExifDimensionEntry& entry, int value) {
    const uint32_t limit = entry.Type == kExifTypeShort ? std::numeric_limits<uint16_t>::max()
                                                        : std::numeric_limits<uint32_t>::max();
    return value > 0 && uint32_t(value) <= limit;
}

} // namespace

std::span<const uint8_t> ExifTiffStructure(std::span<const uint8_t> payload) {
    constexpr std::array<uint8_t, 5> header = {'E', 'x', 'i', 'f', 0};
    // The sixth byte is not compared, so blocks with any padding value there are accepted.
    if (payload.size() < kTiffStart || !std::equal(header.begin(), header.end(), payload.begin())) return {};
    return payload.subspan(kTiffStart);
}

// FWalk is built from FTiff, so FTiff must stay declared before it in the class. The payload must
// outlive this object, which keeps only a view of it.
TExifBlock::TExifBlock(std::span<uint8_t> payload)
    : FTiff(ExifTiffStructure(payload).empty() ? std::span<uint8_t>() : payload.subspan(kTiffStart)),
      FWalk(WalkExifDirectories(FTiff)) {}

void TExifBlock::SetSoftware(std::string_view text) {
    if (!FWalk || !FWalk->Software) return;
    const std::span<uint8_t> value = FTiff.subspan(FWalk->Software->Offset, FWalk->Software->Size);
    // One byte is held back for the closing NUL: a field of 20 bytes takes at most 19 characters,
    // and the rest is cleared so nothing of the old text remains.
    const size_t kept = std::min(text.size(), value.size() - 1);
    std::copy_n(text.begin(), kept, value.begin());
    std::fill(value.begin() + kept, value.end(), uint8_t(0));
}

void TExifBlock::SetDimensions(int width, int height) {
    if (!FWalk || !FWalk->Width || !FWalk->Height) return;
    const TExifDimensionEntry& widthEntry = *FWalk->Width;
    const TExifDimensionEntry& heightEntry = *FWalk->Height;
    if (widthEntry.Value == 0 || heightEntry.Value == 0) return;
    if (widthEntry.Value == uint32_t(width) && heightEntry.Value == uint32_t(height)) return;
    // Both sizes are checked before either is written, so the pair is never half changed. A short
    // entry holds at most 65535, so 70000 leaves both as they were.
    if (!Fits(widthEntry, width) || !Fits(heightEntry, height)) return;
    for (const auto& [entry, value] : {std::pair{widthEntry, width}, std::pair{heightEntry, height}}) {
        if (entry.Type == kExifTypeShort)
            FWalk->ByteOrder.Write16(FTiff, entry.Offset, uint16_t(value));
        else
            FWalk->ByteOrder.Write32(FTiff, entry.Offset, uint32_t(value));
    }
    FWalk->Width->Value = uint32_t(width);
    FWalk->Height->Value = uint32_t(height);
}

void TExifBlock::SetOrientationUpright() {
    if (!FWalk || !FWalk->Orientation || !IsTurningOrientation(FWalk->Orientation->Value)) return;
    TExifOrientationEntry& entry = *FWalk->Orientation;
    if (entry.Type == kExifTypeShort)
        FWalk->ByteOrder.Write16(FTiff, entry.Offset, kOrientationUpright);
    else
        FWalk->ByteOrder.Write32(FTiff, entry.Offset, kOrientationUpright);
    // The noted value must follow the bytes, or a second call would still see a turned picture.
    entry.Value = kOrientationUpright;
}

void TExifBlock::RemoveGps() {
    if (!FWalk) return;
    RemoveGpsDirectory(FTiff);
    // The earlier walk describes the block before the removal, so later setters need a new one.
    FWalk = WalkExifDirectories(FTiff);
}

} // namespace lumora
