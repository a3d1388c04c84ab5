/*
 * Walks the chunks of a PNG file to see that their declared lengths fit the data, and returns the
 * picture's width and height. DecodePng calls CheckPngChunks before it sets up libpng, and sizes
 * its bitmap from the result. Apart from the size in IHDR, chunk data and CRCs are skipped unread.
 */
#include "pipeline/PngChunks.h"

#include "pipeline/PictureBytes.h"
#include "pipeline/PictureLimits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace lumora {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Lengths above this are not PNG at all, whatever the file holds.
constexpr uint32_t kLargestChunk = 0x7FFFFFFFu;
constexpr size_t kChunkOverhead = 4; // the CRC after the data

// Puts ? for each byte that is not a letter, so a damaged type still prints: I, 0, A, T becomes
// I?AT.
std::string ChunkName(std::span<const uint8_t> type) {
    std::string name;
    for (const uint8_t c : type)
        name += std::isalpha(c) ? char(c) : '?';
    return name;
}

} // namespace

bool HasPngSignature(std::span<const uint8_t> data) {
    return data.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

TPngHeader CheckPngChunks(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "PNG");
    if (!HasPngSignature(data)) bytes.Fail("the file does not begin with the PNG signature");
    bytes.Skip(kSignature.size());
    TPngHeader header;
    bool first = true;
    while (bytes.Remaining() > 0) {
        const uint32_t length = bytes.U32BE();
        const std::string name = ChunkName(bytes.Take(4));
        // The cap is tested first, so adding the 4 CRC bytes cannot wrap. For a length of 100 with
        // 50 bytes left, the message reports 46 remaining.
        if (length > kLargestChunk || length + kChunkOverhead > bytes.Remaining())
            bytes.Fail(
                "the " + name + " chunk declares " + std::to_string(length) + " bytes, but only " +
                std::to_string(bytes.Remaining() >= kChunkOverhead ? bytes.Remaining() - kChunkOverhead : 0) +
                " remain in the file");
        // Also rejects a second IHDR, where first is false but the name matches.
        if (first != (name == "IHDR")) bytes.Fail("the file does not begin with one IHDR chunk");
        if (first) {
            if (length != 13) bytes.Fail("the IHDR chunk holds " + std::to_string(length) + " bytes, not 13");
            header.Width = bytes.U32BE();
            header.Height = bytes.U32BE();
            if (header.Width == 0 || header.Height == 0 || header.Width > kLargestChunk ||
                header.Height > kLargestChunk)
                bytes.Fail("invalid picture size " + std::to_string(header.Width) + " x " +
                           std::to_string(header.Height));
            CheckPictureSize(header.Width, header.Height);
            // Width and height took 8 of the 13 bytes, so the other 5 and the CRC are skipped.
            bytes.Skip(length - 8 + kChunkOverhead);
            first = false;
            continue;
        }
        // Bytes after IEND are ignored.
        if (name == "IEND") break;
        bytes.Skip(length + kChunkOverhead);
    }
    // Still true here only when nothing follows the signature, so the loop never ran.
    if (first) bytes.Fail("the file holds no IHDR chunk");
    return header;
}

} // namespace lumora
