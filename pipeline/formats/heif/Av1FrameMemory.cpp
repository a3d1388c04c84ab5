#include "pipeline/formats/heif/Av1FrameMemory.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <dav1d/common.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace lumora {

namespace {

// One mapping for the three planes, each at a page boundary.
struct TFrameMapping {
    void* Base = nullptr;
    size_t Size = 0;
    size_t PlaneOffsets[3] = {};
};

size_t PageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

size_t RoundUp(size_t value, size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

int AllocateFrame(Dav1dPicture* picture, void*) {
    // dav1d asks for planes aligned to DAV1D_PICTURE_ALIGNMENT, sides padded to whole 128-pixel blocks, and as
    // many spare bytes again after each plane; the two chroma planes share one stride.
    constexpr size_t kBlock = 128;
    const Dav1dPictureParameters& p = picture->p;
    const size_t sampleBytes = p.bpc > 8 ? 2 : 1;
    const size_t width = RoundUp(size_t(p.w), kBlock), height = RoundUp(size_t(p.h), kBlock);
    const bool chroma = p.layout != DAV1D_PIXEL_LAYOUT_I400;
    const int shiftX = p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
    const int shiftY = p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
    // Rows a multiple of 1 KiB apart would share cache sets within a block, as dav1d's own allocator knows.
    const auto stride = [](size_t bytes) {
        bytes = RoundUp(bytes, DAV1D_PICTURE_ALIGNMENT);
        return bytes % 1024 == 0 ? bytes + DAV1D_PICTURE_ALIGNMENT : bytes;
    };
    const size_t lumaStride = stride(width * sampleBytes);
    const size_t chromaStride = chroma ? stride((width >> shiftX) * sampleBytes) : 0;
    const size_t planeBytes[3] = {lumaStride * height, chromaStride * (height >> shiftY),
                                  chromaStride * (height >> shiftY)};

    auto* mapping = new (std::nothrow) TFrameMapping;
    if (!mapping) return DAV1D_ERR(ENOMEM);
    for (int plane = 0; plane < 3; ++plane) {
        mapping->PlaneOffsets[plane] = mapping->Size;
        if (planeBytes[plane])
            mapping->Size += RoundUp(planeBytes[plane] + DAV1D_PICTURE_ALIGNMENT, PageSize());
    }
    mapping->Base = mmap(nullptr, mapping->Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping->Base == MAP_FAILED) {
        delete mapping;
        return DAV1D_ERR(ENOMEM);
    }
    for (int plane = 0; plane < 3; ++plane)
        picture->data[plane] = planeBytes[plane] ? static_cast<uint8_t*>(mapping->Base) + mapping->PlaneOffsets[plane]
                                                 : nullptr;
    picture->stride[0] = ptrdiff_t(lumaStride);
    picture->stride[1] = ptrdiff_t(chromaStride);
    picture->allocator_data = mapping;
    return 0;
}

void ReleaseFrame(Dav1dPicture* picture, void*) {
    auto* mapping = static_cast<TFrameMapping*>(picture->allocator_data);
    munmap(mapping->Base, mapping->Size);
    delete mapping;
}

} // namespace

Dav1dPicAllocator FrameAllocator() {
    return {nullptr, AllocateFrame, ReleaseFrame};
}

void ReleaseFrameRows(const Dav1dPicture& picture, int plane, int rows) {
    if (!picture.data[plane] || rows <= 0) return;
    const size_t bytes = size_t(picture.stride[plane > 0 ? 1 : 0]) * size_t(rows) / PageSize() * PageSize();
    if (bytes) madvise(picture.data[plane], bytes, MADV_DONTNEED);
}

} // namespace lumora
