/*
 * Copies a decoder's three planes into separately mapped memory with no padding between rows,
 * packing 10-bit samples on the way. The copy's description starts as the source's, then has its
 * pointers and strides replaced plane by plane, so nothing in it refers to the decoder once
 * construction ends.
 */
#include "pipeline/formats/heif/HeifCopiedPlanes.h"

#include "pipeline/core/LumoraError.h"

#include <algorithm>
#include <cstddef>

namespace lumora {

TCopiedYCbCrPlanes::TCopiedYCbCrPlanes(const THeifYCbCrPlanes& source) : FPlanes(source) {
    const size_t sampleBytes = source.Bits > 8 ? 2 : 1;
    FPlanes.Packed = source.Bits == kPackedDepth;
    for (int c = 0; c < 3; ++c) {
        const int shiftX = c > 0 ? source.ChromaShiftX : 0, shiftY = c > 0 ? source.ChromaShiftY : 0;
        // Rounds up, so an odd edge keeps its last chroma sample: width 5 at a shift of 1 gives 3.
        const size_t width = size_t(source.Width + shiftX) >> shiftX,
                     height = size_t(source.Height + shiftY) >> shiftY;
        const size_t rowBytes = FPlanes.Packed ? PackedTenBitBytes(width) : width * sampleBytes;
        FSamples[c] = TMappedMemory::Map(rowBytes * height);
        if (!FSamples[c]) throw ELumoraError("Not enough memory to read a HEIF/AVIF picture");
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* from = source.Planes[c] + source.Strides[c] * ptrdiff_t(y);
            uint8_t* to = FSamples[c]->Data() + rowBytes * y;
            if (FPlanes.Packed)
                PackTenBitSamples(reinterpret_cast<const uint16_t*>(from), width, to);
            else
                std::copy_n(from, rowBytes, to);
        }
        FPlanes.Planes[c] = FSamples[c]->Data();
        FPlanes.Strides[c] = ptrdiff_t(rowBytes);
    }
}

void TCopiedYCbCrPlanes::ReleaseRows(int64_t lumaRows) const {
    for (int c = 0; c < 3; ++c) {
        // Rounds down: after 5 luma rows at a shift of 1 only 2 chroma rows go, as chroma row 2
        // still serves luma row 5.
        const int64_t rows = c > 0 ? lumaRows >> FPlanes.ChromaShiftY : lumaRows;
        if (rows > 0) FSamples[c]->Release(FSamples[c]->Data(), size_t(FPlanes.Strides[c]) * size_t(rows));
    }
}

} // namespace lumora
