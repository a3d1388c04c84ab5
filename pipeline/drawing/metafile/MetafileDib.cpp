/*
 * Decodes bitmaps stored in a metafile by turning them back into a whole BMP file in memory and
 * giving that to the Qt decoder. A packed block is first split where its colour table ends, then
 * takes the same path as a bitmap that came in two parts. The row order noted on the way later
 * lets a source rectangle that counts rows from the bottom be turned into one for the decoded
 * image.
 */
#include "pipeline/drawing/metafile/MetafileDib.h"

#include "pipeline/drawing/QtImageDecoder.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;

void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Bytes of the colour table (and bit masks) that follow the info header.
size_t ColourTableBytes(TPictureBytes& in) {
    // A 4-bit info header that gives no colour count has 16 colours of 4 bytes, so 64; the 12-byte
    // header uses 3 bytes a colour.
    const uint32_t headerSize = in.U32LE();
    if (headerSize == kCoreHeaderSize) {
        in.Skip(6);
        const uint16_t bitCount = in.U16LE();
        return bitCount <= 8 ? (size_t(1) << bitCount) * 3 : 0;
    }
    in.Skip(10);
    const uint16_t bitCount = in.U16LE();
    const uint32_t compression = in.U32LE();
    in.Skip(12);
    const uint32_t coloursUsed = in.U32LE();
    constexpr uint32_t kBiBitfields = 3;
    // Longer headers hold the masks themselves, so counting them here would move the pixels 12
    // bytes too far.
    const size_t masks = headerSize == 40 && compression == kBiBitfields ? 12 : 0;
    const size_t colours = coloursUsed != 0 ? coloursUsed : (bitCount <= 8 ? size_t(1) << bitCount : 0);
    return masks + colours * 4;
}

} // namespace

TMetafileDib DecodeMetafileDib(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
    TPictureBytes header(info, "metafile bitmap");
    const uint32_t headerSize = header.U32LE();
    int32_t height = 0;
    if (headerSize == kCoreHeaderSize) {
        header.Skip(2);
        height = header.S16LE();
    } else {
        header.Skip(4);
        height = header.S32LE();
    }
    std::vector<uint8_t> file(kFileHeaderSize + info.size() + bits.size());
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, uint32_t(file.size()));
    // The pixel offset: a 40-byte header with 64 bytes of colours gives 14 + 104 = 118.
    PutLe32(file, 10, uint32_t(kFileHeaderSize + info.size()));
    std::copy(info.begin(), info.end(), file.begin() + kFileHeaderSize);
    std::copy(bits.begin(), bits.end(), file.begin() + std::ptrdiff_t(kFileHeaderSize + info.size()));
    return {DecodeWithQt(file, "bmp").convertToFormat(QImage::Format_RGB32), height > 0};
}

TMetafileDib DecodePackedMetafileDib(std::span<const uint8_t> packed) {
    TPictureBytes in(packed, "metafile bitmap");
    const size_t tableBytes = ColourTableBytes(in);
    in.Seek(0);
    const size_t infoBytes = in.U32LE();
    in.Seek(0);
    in.Skip(infoBytes);
    in.Skip(tableBytes);
    return DecodeMetafileDib(packed.first(in.Position()), packed.subspan(in.Position()));
}

QRectF DibSourceRect(const TMetafileDib& dib, double x, double y, double width, double height,
                     bool rowsFromBottom) {
    // In a bottom-up image 100 rows high, 30 rows from y = 10 start at 100 - 10 - 30 = 60 from the
    // top.
    const double top = rowsFromBottom && dib.BottomUp ? dib.Image.height() - y - height : y;
    return QRectF(x, top, width, height);
}

} // namespace lumora
