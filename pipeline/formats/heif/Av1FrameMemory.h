#pragma once

#include <dav1d/picture.h>

namespace lumora {

// dav1d's pictures in memory mapped apart, each plane from a page boundary, so that the rows of a decoded
// frame go back to the system as soon as they are converted rather than all at once at the end: the picture
// being filled then takes their place instead of adding to them. The allocator's callbacks are safe on any
// thread.
Dav1dPicAllocator FrameAllocator();

// Hands back to the system the whole pages holding rows [0, rows) of the plane (0 luma, 1 and 2 chroma) of a
// picture FrameAllocator allocated; their samples must not be read again.
void ReleaseFrameRows(const Dav1dPicture& picture, int plane, int rows);

} // namespace lumora
