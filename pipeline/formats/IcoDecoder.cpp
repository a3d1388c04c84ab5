#include "pipeline/formats/IcoDecoder.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"
#include "pipeline/formats/PictureCopyRules.h"
#include "pipeline/formats/PngChunks.h"
#include "pipeline/formats/PngDecoder.h"
#include "pipeline/formats/QtImageDecoder.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace lumora {

namespace {

constexpr size_t kDirectoryHeaderSize = 4; // reserved word and type, before the count
constexpr size_t kEntrySkippedSize = 8;    // size, colours, planes and depth, before the data's size
constexpr uint32_t kInfoHeaderSize = 40;

// The first picture of the directory, the one an icon is shown by, cut to the bytes the file holds.
std::span<const uint8_t> FirstIconPicture(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "ICO");
    bytes.Skip(kDirectoryHeaderSize);
    if (bytes.U16LE() == 0) bytes.Fail("the icon directory lists no pictures");
    bytes.Skip(kEntrySkippedSize);
    const uint32_t size = bytes.U32LE();
    bytes.Seek(bytes.U32LE());
    return bytes.Take(std::min<size_t>(size, bytes.Remaining()));
}

// Qt reads a bitmap icon itself; the size its header declares is checked first. The declared height
// counts the colour rows and the mask rows together, and is negative for rows stored top-down.
void CheckBitmapIconSize(std::span<const uint8_t> picture) {
    TPictureBytes bytes(picture, "ICO");
    if (bytes.U32LE() < kInfoHeaderSize) return;
    const int64_t width = bytes.S32LE();
    const int64_t height = bytes.S32LE();
    CheckPictureSize(std::abs(width), std::abs(height) / 2);
}

TBitmap32 DrawIcon(const QImage& icon) {
    return DrawOverWhiteAndRed(icon.width(), icon.height(),
                               [&icon](QPainter& painter) { painter.drawImage(0, 0, icon); });
}

} // namespace

TBitmap32 DecodeIco(std::span<const uint8_t> data) {
    const std::span<const uint8_t> first = FirstIconPicture(data);
    // A PNG icon goes to our own PNG reader, which checks its chunks and keeps libpng's words to itself.
    if (HasPngSignature(first)) {
        return DrawIcon(DecodePngAsQtReadsIt(first));
    }
    CheckBitmapIconSize(first);
    return DrawIcon(DecodeWithQt(data, "ico"));
}

} // namespace lumora
