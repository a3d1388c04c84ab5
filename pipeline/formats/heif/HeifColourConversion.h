#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/formats/heif/HeifItems.h"
#include "pipeline/formats/heif/HeifPlacement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace lumora {

// A coded picture's samples as its decoder gives them: a luma and two chroma planes of one depth, the
// chroma planes subsampled horizontally and vertically by the shifts (4:2:0 is 1 and 1).
struct THeifYCbCrPlanes {
    int Width = 0, Height = 0, Bits = 8;
    int ChromaShiftX = 0, ChromaShiftY = 0;
    const uint8_t* Planes[3] = {};
    ptrdiff_t Strides[3] = {}; // in bytes
    // 10-bit samples packed three to a 32-bit word by PackTenBitSamples rather than one to 16 bits.
    bool Packed = false;
};

// How many bytes count samples of 10 bits take packed, and their packing: three to a native 32-bit word, in
// bits 0-9, 10-19 and 20-29, for two thirds of the memory of 16-bit samples.
size_t PackedTenBitBytes(size_t count);
void PackTenBitSamples(const uint16_t* samples, size_t count, uint8_t* packed);

// How the samples become colours, as an nclx colour description states it (ISO/IEC 23091-2 code points).
struct THeifColourDescription {
    uint16_t Primaries = 2;
    uint16_t Matrix = 2;
    bool FullRange = true;
};

// The description of the item's last nclx colr property, which libheif takes over its stream's own; none
// without one.
std::optional<THeifColourDescription> ItemColourDescription(const THeifItem& item);

// Whether CopyYCbCrAsRgb gives libheif's colours for samples so described: every matrix but YCgCo (8) and
// the two derived from the primaries (12, 13), which libheif is left to convert.
bool ConvertsAsLibheif(const THeifColourDescription& description);

// Told, on the calling thread, how many leading luma rows of the planes are no longer read (their chroma
// rows with them), each time that number grows, so that their memory can go.
using TRowsConverted = std::function<void(int64_t rows)>;

// Converts the planes to red, green and blue as libheif converts them (chroma taken from the nearest sample
// above and to the left, libheif's coefficients and rounding in single precision), brought to 8 bits by
// keeping the top bits as libheif does, and writes each pixel, opaque, where the placement puts it in the
// picture; the planes' top-left corner lies at (left, top) of the canvas.
void CopyYCbCrAsRgb(const THeifYCbCrPlanes& planes, const THeifColourDescription& description, int64_t left,
                    int64_t top, const THeifPlacement& placement, TBitmap32& picture,
                    const TRowsConverted& onRowsConverted = {});

// A coded item's whole picture as seen, from its decoded planes: cropped, turned and mirrored by the item's
// properties, held to the picture size limit, then allocated and filled by CopyYCbCrAsRgb.
TBitmap32 ItemPictureFromYCbCr(const THeifItem& item, const THeifYCbCrPlanes& planes,
                               const THeifColourDescription& description,
                               const TRowsConverted& onRowsConverted = {});

} // namespace lumora
