/*
 * Reads a bitmap's headers and proves that the pixel data they promise is there, without decoding
 * a pixel. ReadBmpLayout runs the steps in order over one shared reader: headers, kind of bitmap,
 * size, then data. Uncompressed data is checked by arithmetic, run-length data by walking its
 * codes. BmpDecoder later reads rows straight from PixelsAt and relies on these checks.
 */
#include "pipeline/formats/BmpLayout.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

constexpr size_t kFileHeader = 14;

// The 12-byte header has unsigned 16-bit sides and no compression field, so its height is never
// negative and Compression keeps its default, uncompressed.
TBmpLayout ReadHeaders(TPictureBytes& in) {
    TBmpLayout layout;
    if (in.U8() != 'B' || in.U8() != 'M') in.Fail("the file does not start with \"BM\"");
    in.Skip(8); // file size and reserved words
    layout.PixelsAt = in.U32LE();
    layout.HeaderSize = in.U32LE();
    uint32_t planes = 1;
    if (layout.HeaderSize == 12) {
        layout.Width = in.U16LE();
        layout.Height = in.U16LE();
        planes = in.U16LE();
        layout.BitCount = in.U16LE();
    } else if (layout.HeaderSize == 40 || layout.HeaderSize == 64 || layout.HeaderSize == 108 ||
               layout.HeaderSize == 124) { // Qt reads no 52- or 56-byte header
        layout.Width = in.S32LE();
        layout.Height = in.S32LE();
        planes = in.U16LE();
        layout.BitCount = in.U16LE();
        layout.Compression = in.U32LE();
    } else {
        in.Fail("an info header of " + std::to_string(layout.HeaderSize) + " bytes is not supported");
    }
    if (planes != 1) in.Fail(std::to_string(planes) + " planes are not supported (1 is)");
    // An offset that points into the headers is moved to their end, for example to 14 + 40 = 54
    // with a 40-byte header.
    layout.PixelsAt = std::max<uint64_t>(layout.PixelsAt, kFileHeader + layout.HeaderSize);
    return layout;
}

void CheckSupported(const TBmpLayout& layout, const TPictureBytes& in) {
    const uint32_t bits = layout.BitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        in.Fail(std::to_string(bits) + " bits per pixel are not supported");
    const uint32_t compression = layout.Compression;
    const bool supported = compression == kBmpUncompressed || (compression == kBmpRle8 && bits == 8) ||
                           (compression == kBmpRle4 && bits == 4) ||
                           (compression == kBmpBitFields && (bits == 16 || bits == 32));
    if (!supported)
        in.Fail("compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                " bits per pixel is not supported");
}

// Walks run-length codes without drawing them: they must reach the end mark, or end the last row, before
// the file ends.
void CheckRunLengthComplete(const TBmpLayout& layout, TPictureBytes& in) {
    // Height is held in 64 bits, so even the lowest 32-bit value can be negated without overflow.
    const int64_t rows = layout.Height < 0 ? -layout.Height : layout.Height;
    int64_t row = 0;
    while (row < rows) {
        // Codes come in pairs of bytes, so a single byte left over cannot continue the stream.
        if (in.Remaining() < 2)
            in.Fail("the run-length data is cut short in row " + std::to_string(row + 1) + " of " +
                    std::to_string(rows));
        const uint8_t count = in.U8();
        const uint8_t code = in.U8();
        if (count != 0) continue; // a run of one colour
        if (code == 0) {          // end of row
            // Ending the last row is enough to finish, even if no end mark follows.
            ++row;
        } else if (code == 1) { // end of picture
            return;
        } else if (code == 2) { // move right and down
            in.Skip(1);
            // A move may go past the last row; the loop then ends as if the rows were complete.
            row += in.U8();
        } else { // code pixels stored as they are, padded to a whole word
            // A code of 5 means 5 bytes at 8 bits a pixel, padded to 6, or 3 bytes at 4 bits a
            // pixel, padded to 4.
            const size_t bytes = layout.Compression == kBmpRle8 ? code : (code + 1u) / 2;
            // Skipping no more than what is left lets the check at the top of the loop report the
            // cut, with its row number.
            in.Skip(std::min(bytes + bytes % 2, in.Remaining()));
        }
    }
}

void CheckPixelDataPresent(const TBmpLayout& layout, TPictureBytes& in) {
    if (layout.PixelsAt > in.Size()) in.Fail("the pixel data would start after the end of the file");
    in.Seek(layout.PixelsAt);
    if (layout.Compression == kBmpRle8 || layout.Compression == kBmpRle4) {
        CheckRunLengthComplete(layout, in);
        return;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const uint64_t rowBytes = (uint64_t(layout.Width) * layout.BitCount + 31) / 32 * 4;
    const uint64_t rows = uint64_t(layout.Height < 0 ? -layout.Height : layout.Height);
    if (rowBytes * rows > in.Remaining())
        in.Fail("the file is too short for its " + std::to_string(layout.Width) + " x " +
                std::to_string(rows) + " pixels: they need " + std::to_string(rowBytes * rows) +
                " bytes from byte " + std::to_string(layout.PixelsAt) + " and the file has " +
                std::to_string(in.Size()));
}

} // namespace

TBmpLayout ReadBmpLayout(std::span<const uint8_t> data) {
    TPictureBytes in(data, "BMP");
    const TBmpLayout layout = ReadHeaders(in);
    CheckSupported(layout, in);
    // The size limit is tested on the height without its sign, which only tells the row order, and
    // before any row size is multiplied out.
    CheckPictureSize(layout.Width, layout.Height < 0 ? -layout.Height : layout.Height);
    if (layout.Width == 0 || layout.Height == 0)
        in.Fail("it declares " + std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
                " pixels");
    CheckPixelDataPresent(layout, in);
    return layout;
}

} // namespace lumora
