#include "pipeline/exif/ExifSegments.h"

#include "pipeline/core/FileBytes.h"
#include "pipeline/core/FileHead.h"
#include "pipeline/exif/IccProfile.h"
#include "pipeline/exif/JpegMarkers.h"
#include "pipeline/exif/xmp/XmpPacket.h"

#include <algorithm>
#include <array>

namespace lumora {

namespace {

constexpr int kMaxCountedSegments = 20;

// Hostile files could hold endless fill bytes or dropped APP1 segments; metadata further in than this is
// not looked for, which keeps the memory a file head may take bounded.
constexpr size_t kMaxHeadBytes = size_t(32) << 20;
constexpr size_t kFirstHeadBytes = size_t(64) << 10;
// A profile has at most 255 chunks; one more is kept so that a file with too many is seen to be damaged.
// Extended XMP gets the same bound, which no photo manager comes near.
constexpr size_t kMaxKeptChunks = 256;

bool HasExifHeader(std::span<const uint8_t> payload) {
    constexpr std::array<uint8_t, 5> header = {'E', 'x', 'i', 'f', 0};
    return payload.size() >= header.size() && std::equal(header.begin(), header.end(), payload.begin());
}

struct TSegmentScan {
    TExifSegments Segments;
    bool OutOfData = false; // the data ended before reading had a reason to stop
};

TSegmentScan ScanSegments(std::span<const uint8_t> jpeg) {
    TSegmentScan scan;
    TExifSegments& kept = scan.Segments;
    if (jpeg.size() < 2 || jpeg[0] != kMarkerPrefix || jpeg[1] != kStartOfImage) return scan;

    bool exifHeaderKept = false;
    int otherSegments = 0; // every segment read except APP1s; at most one APP1 is kept and counts
    size_t pos = 2;
    while (otherSegments + (kept.Exif.empty() ? 0 : 1) < kMaxCountedSegments) {
        while (pos < jpeg.size() && jpeg[pos] == kMarkerPrefix)
            ++pos;
        if (pos >= jpeg.size()) {
            scan.OutOfData = true;
            return scan;
        }
        const uint8_t marker = jpeg[pos++];
        if (marker == kStartOfScan || marker == kEndOfImage) return scan;
        if (jpeg.size() - pos < 2) {
            scan.OutOfData = true;
            return scan;
        }
        const size_t length = size_t(jpeg[pos]) << 8 | jpeg[pos + 1];
        if (length < 2) return {};
        if (jpeg.size() - pos < length) {
            scan.OutOfData = true;
            return scan;
        }
        const std::span<const uint8_t> segment = jpeg.subspan(pos, length);
        pos += length;

        const std::span<const uint8_t> payload = TExifSegments::Payload(segment);
        if (marker == kApp1 && IsExtendedXmpPayload(payload)) {
            if (kept.ExtendedXmp.size() < kMaxKeptChunks)
                kept.ExtendedXmp.emplace_back(segment.begin(), segment.end());
            continue;
        }
        if (marker == kApp1 && IsStandardXmpPayload(payload)) {
            if (kept.Xmp.empty()) kept.Xmp.assign(segment.begin(), segment.end());
            continue;
        }
        if (marker == kApp1) {
            // Another APP1 may come first; the EXIF block is the one the result needs.
            const bool isExif = HasExifHeader(payload);
            if (kept.Exif.empty() || (isExif && !exifHeaderKept)) {
                kept.Exif.assign(segment.begin(), segment.end());
                exifHeaderKept = isExif;
            }
            continue;
        }
        // A large profile comes in many chunks, and every one of them is needed.
        if (marker == kApp2 && IsIccChunkPayload(payload)) {
            if (kept.IccChunks.size() < kMaxKeptChunks)
                kept.IccChunks.emplace_back(segment.begin(), segment.end());
            continue;
        }
        ++otherSegments;
        if (marker == kApp13 && kept.Iptc.empty())
            kept.Iptc.assign(segment.begin(), segment.end());
        else if (marker == kComment)
            kept.Comment.assign(segment.begin(), segment.end());
    }
    return scan;
}

} // namespace

std::vector<uint8_t> StoredSegment(std::span<const uint8_t> head, std::span<const uint8_t> body) {
    const size_t length = 2 + head.size() + body.size();
    std::vector<uint8_t> segment;
    segment.reserve(length);
    segment.push_back(uint8_t(length >> 8));
    segment.push_back(uint8_t(length));
    segment.insert(segment.end(), head.begin(), head.end());
    segment.insert(segment.end(), body.begin(), body.end());
    return segment;
}

TExifSegments ReadExifSegments(std::span<const uint8_t> jpeg) {
    return ScanSegments(jpeg).Segments;
}

TExifSegments ReadExifSegments(const std::string& path) {
    TFileHead file(path);
    return ReadExifSegments(file);
}

TExifSegments ReadExifSegments(TFileHead& file) {
    // Most files hold their metadata in the first few kilobytes; read more only when the segments go on.
    for (size_t want = kFirstHeadBytes;; want = std::min(want * 4, kMaxHeadBytes)) {
        const std::span<const uint8_t> head = file.Head(want);
        TSegmentScan scan = ScanSegments(head);
        if (!scan.OutOfData || head.size() < want || want == kMaxHeadBytes) return std::move(scan.Segments);
    }
}

bool HasJpegExtension(const std::string& path) {
    const std::string ext = AsciiLowerCase(ExtractFileExt(path));
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
}

} // namespace lumora
