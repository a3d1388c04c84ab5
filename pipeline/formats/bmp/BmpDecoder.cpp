/*
 * Decodes a bitmap in two steps: its headers are read and checked into a layout, whose encoding
 * then picks the run-length or the row decoder.
 */
#include "pipeline/formats/bmp/BmpDecoder.h"

#include "pipeline/formats/bmp/BmpPixels.h"
#include "pipeline/formats/bmp/BmpRunLength.h"

namespace lumora {

TBitmap32 DecodeBmp(std::span<const uint8_t> data) {
    return DecodeBmpPixels(data, ReadBmpLayout(data));
}

TBitmap32 DecodeBmpPixels(std::span<const uint8_t> data, const TBmpLayout& layout) {
    if (layout.Encoding == TBmpEncoding::RunLength) return DecodeRunLength(data, layout);
    return DecodeBmpRows(data, layout);
}

} // namespace lumora
