/*
 * Lets dav1d decode into mapped memory whose rows can be given back while the picture still
 * exists. AllocateFrame works out the padded plane sizes, places the planes in one TMappedMemory
 * and leaves that object in allocator_data. ReleaseFrameRows and ReleaseFrame both find the
 * mapping there, the first to hand back rows, the second to delete it, so neither may be given a
 * picture from another allocator.
 */
#include "pipeline/formats/heif/Av1FrameMemory.h"

#include "pipeline/formats/heif/MappedMemory.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <dav1d/common.h>
#include <memory>

namespace lumora {

namespace {

size_t RoundUp(size_t value, size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

int AllocateFrame(Dav1dPicture* picture, void*) {
    // dav1d asks for planes aligned to DAV1D_PICTURE_ALIGNMENT, sides padded to whole 128-pixel blocks, and
    // as many spare bytes again after each plane; the two chroma planes share one stride.
    constexpr size_t kBlock = 128;
    const Dav1dPictureParameters& p = picture->p;
    const size_t sampleBytes = p.bpc > 8 ? 2 : 1;
    const size_t width = RoundUp(size_t(p.w), kBlock), height = RoundUp(size_t(p.h), kBlock);
    const bool chroma = p.layout != DAV1D_PIXEL_LAYOUT_I400;
    const int shiftX = p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
    const int shiftY = p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
    // Rows a multiple of 1 KiB apart would share cache sets within a block, as dav1d's own allocator knows.
    const auto stride = [](size_t bytes) {
        // Aligned first, so that one more alignment step keeps the result aligned: with an
        // alignment of 64, 2048 bytes become 2112 while 1920 stay 1920.
        bytes = RoundUp(bytes, DAV1D_PICTURE_ALIGNMENT);
        return bytes % 1024 == 0 ? bytes + DAV1D_PICTURE_ALIGNMENT : bytes;
    };
    const size_t lumaStride = stride(width * sampleBytes);
    const size_t chromaStride = chroma ? stride((width >> shiftX) * sampleBytes) : 0;
    const size_t planeBytes[3] = {lumaStride * height, chromaStride * (height >> shiftY),
                                  chromaStride * (height >> shiftY)};

    size_t planeOffsets[3] = {}, size = 0;
    for (int plane = 0; plane < 3; ++plane) {
        // The offset is a sum of whole pages, which puts the plane on a page boundary; an absent
        // chroma plane adds nothing and gets a null pointer below.
        planeOffsets[plane] = size;
        if (planeBytes[plane])
            size += RoundUp(planeBytes[plane] + DAV1D_PICTURE_ALIGNMENT, TMappedMemory::PageSize());
    }
    std::unique_ptr<TMappedMemory> memory = TMappedMemory::Map(size);
    if (!memory) return DAV1D_ERR(ENOMEM);
    for (int plane = 0; plane < 3; ++plane)
        picture->data[plane] = planeBytes[plane] ? memory->Data() + planeOffsets[plane] : nullptr;
    picture->stride[0] = ptrdiff_t(lumaStride);
    picture->stride[1] = ptrdiff_t(chromaStride);
    // Given up only once nothing more can fail: from here the picture owns the mapping, until
    // ReleaseFrame.
    picture->allocator_data = memory.release();
    return 0;
}

void ReleaseFrame(Dav1dPicture* picture, void*) {
    delete static_cast<TMappedMemory*>(picture->allocator_data);
}

} // namespace

Dav1dPicAllocator FrameAllocator() {
    return {nullptr, AllocateFrame, ReleaseFrame};
}

void ReleaseFrameRows(const Dav1dPicture& picture, int plane, int rows) {
    // The chroma planes of a monochrome picture are null.
    if (!picture.data[plane] || rows <= 0) return;
    static_cast<const TMappedMemory*>(picture.allocator_data)
        ->Release(static_cast<const uint8_t*>(picture.data[plane]),
                  size_t(picture.stride[plane > 0 ? 1 : 0]) * size_t(rows));
}

} // namespace lumora
