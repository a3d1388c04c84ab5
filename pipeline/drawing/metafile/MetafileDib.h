#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace lumora {

// A device-independent bitmap inside a metafile: its info header with colours, then its pixels, without the
// file header a .bmp file has. Decoded by the bitmap reader, so the picture size limit holds.
struct TMetafileDib {
    QImage Image;         // opaque: raster operations copy colours, never alpha
    bool BottomUp = true; // source rectangles of StretchDIBits count rows from the bottom then
};

TMetafileDib DecodeMetafileDib(std::span<const uint8_t> info, std::span<const uint8_t> bits);

// Info header, colours and pixels in one block, as WMF records carry them.
TMetafileDib DecodePackedMetafileDib(std::span<const uint8_t> packed);

// The source rectangle in the decoded, top-down image.
QRectF DibSourceRect(const TMetafileDib& dib, double x, double y, double width, double height,
                     bool rowsFromBottom);

} // namespace lumora
