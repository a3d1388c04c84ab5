/*
 * Walks a PNG's chunks in two ways, each starting after the signature and stepping over length,
 * type, data and CRC. CheckPngChunks is strict: it reports a bad layout through
 * TPictureBytes::Fail and returns the size from IHDR. ForEachPngChunk reports nothing and simply
 * stops where the chunks no longer fit. Neither compares the CRCs it steps over.
 */
#include "pipeline/formats/png/PngChunks.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace lumora {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG's lengths, widths and heights: anything above is not PNG at all, whatever the file holds.
constexpr uint32_t kLargestValue = 0x7FFFFFFFu;
constexpr size_t kCrcSize = 4;
constexpr uint32_t kHeaderLength = 13;

// Keeps error messages printable; a type with a replaced byte cannot match IHDR or IEND.
std::string ChunkName(std::span<const uint8_t> type) {
    std::string name;
    for (const uint8_t c : type)
        name += std::isalpha(c) ? char(c) : '?';
    return name;
}

void CheckChunkFits(const TPictureBytes& bytes, const std::string& name, uint32_t length) {
    // The chunk's CRC must fit as well: 20 bytes left allow 16 of data, and fewer than 4 allow
    // none instead of wrapping round.
    const size_t room = bytes.Remaining() >= kCrcSize ? bytes.Remaining() - kCrcSize : 0;
    if (length > kLargestValue || length > room)
        bytes.Fail("the " + name + " chunk declares " + std::to_string(length) + " bytes, but only " +
                   std::to_string(room) + " remain in the file");
}

TPngHeader ReadHeaderChunk(TPictureBytes& bytes, uint32_t length) {
    if (length != kHeaderLength)
        bytes.Fail("the IHDR chunk holds " + std::to_string(length) + " bytes, not " +
                   std::to_string(kHeaderLength));
    TPngHeader header;
    header.Width = bytes.U32BE();
    header.Height = bytes.U32BE();
    if (header.Width == 0 || header.Height == 0 || header.Width > kLargestValue ||
        header.Height > kLargestValue)
        bytes.Fail("invalid picture size " + std::to_string(header.Width) + " x " +
                   std::to_string(header.Height));
    CheckPictureSize(header.Width, header.Height);
    // Width and height took 8 of the 13 bytes; the other 5 are passed over unread.
    bytes.Skip(length - 8);
    return header;
}

} // namespace

bool HasPngSignature(std::span<const uint8_t> data) {
    return data.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

TPngHeader CheckPngChunks(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "PNG");
    if (!HasPngSignature(data)) bytes.Fail("the file does not begin with the PNG signature");
    bytes.Skip(kSignature.size());
    std::optional<TPngHeader> header;
    while (bytes.Remaining() > 0) {
        const uint32_t length = bytes.U32BE();
        const std::string name = ChunkName(bytes.Take(4));
        CheckChunkFits(bytes, name, length);
        // True in both wrong cases: a first chunk other than IHDR, and a second IHDR.
        if (header.has_value() == (name == "IHDR")) bytes.Fail("the file does not begin with one IHDR chunk");
        if (name == "IEND") break;
        if (header)
            bytes.Skip(length);
        else
            header = ReadHeaderChunk(bytes, length);
        bytes.Skip(kCrcSize);
    }
    // Reached without a header only when nothing follows the signature.
    if (!header) bytes.Fail("the file holds no IHDR chunk");
    return *header;
}

void ForEachPngChunk(
    std::span<const uint8_t> data,
    const std::function<void(std::string_view type, std::span<const uint8_t> chunk)>& visit) {
    if (!HasPngSignature(data)) return;
    constexpr size_t kLengthAndType = 8;
    // The subtraction cannot wrap: at starts within the data, and the length check below keeps
    // each step inside it.
    for (size_t at = kSignature.size(); data.size() - at >= kLengthAndType + kCrcSize;) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | data[at + 3];
        const std::string_view type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
        // The loop condition leaves at least 12 bytes here, so this cannot wrap: with 30 bytes
        // left, a chunk may hold up to 18.
        if (length > data.size() - at - kLengthAndType - kCrcSize) return;
        if (type == "IEND") return;
        // Both arguments point into data, so a visitor that keeps them relies on data staying
        // alive.
        visit(type, data.subspan(at + kLengthAndType, length));
        at += kLengthAndType + length + kCrcSize;
    }
}

} // namespace lumora
