#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumora {

class TFileHead;

// The metadata segments of a JPEG source that its result carries over. Each holds the segment as it was
// stored after its marker: the two big-endian length bytes and the payload, so it is written back byte for
// byte. An empty vector means no such segment was retained.
struct TExifSegments {
    std::vector<uint8_t> Exif;    // APP1: the first one holding "Exif\0", else the first that is not XMP
    std::vector<uint8_t> Iptc;    // the first APP13
    std::vector<uint8_t> Comment; // the last COM before reading stopped
    std::vector<std::vector<uint8_t>> IccChunks;   // every APP2 "ICC_PROFILE" chunk, in file order
    std::vector<uint8_t> Xmp;                      // the first APP1 holding a standard XMP packet
    std::vector<std::vector<uint8_t>> ExtendedXmp; // every APP1 holding a part of extended XMP, in order

    static std::span<const uint8_t> Payload(std::span<const uint8_t> segment) {
        return segment.size() < 2 ? segment.subspan(segment.size()) : segment.subspan(2);
    }
};

// A segment stored as TExifSegments keeps it: the big-endian length of the payload and its two length
// bytes, then the payload made of head and body. The caller keeps the payload within 65533 bytes.
std::vector<uint8_t> StoredSegment(std::span<const uint8_t> head, std::span<const uint8_t> body);

// Reads the segments in front of the picture data: at most 20 of them (XMP, colour profile chunks and an
// APP1 that is not kept do not count), stopping at start of scan or end of image. Damaged data never fails: a
// missing start-of-image marker or a length below 2 keeps nothing, and a segment cut off by the end of the
// data is not kept.
TExifSegments ReadExifSegments(std::span<const uint8_t> jpeg);

// The same for a file, reading only its head. A file that cannot be read keeps nothing.
TExifSegments ReadExifSegments(const std::string& path);

// The same for a file already opened, whose head may have been looked at.
TExifSegments ReadExifSegments(TFileHead& file);

// Whether the path's extension (any case) is one of the names of JPEG files.
bool HasJpegExtension(const std::string& path);

} // namespace lumora
