#include "pipeline/formats/tiff/TiffBitmap.h"

#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <new>
#include <string>

namespace lumora {

TBottomUpBitmap32 NewTiffBitmap(uint32_t width, uint32_t height, uint32_t fill) {
    TBottomUpBitmap32 bitmap;
    try {
        bitmap.Pixels.assign(size_t(width) * size_t(height), fill);
    } catch (const std::bad_alloc&) {
        TTiffMemoryFile::Fail("there is not enough memory for its " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    }
    bitmap.Width = int(width);
    bitmap.Height = int(height);
    return bitmap;
}

} // namespace lumora
