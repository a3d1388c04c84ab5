/*
 * Allocates the bitmap that a TIFF is decoded into and gives its pixels one starting value,
 * turning a failed allocation into the TIFF reader's own error.
 */
#include "pipeline/formats/tiff/TiffBitmap.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <algorithm>
#include <string>

namespace lumora {

TBottomUpBitmap32 NewTiffBitmap(uint32_t width, uint32_t height, uint32_t fill) {
    TBottomUpBitmap32 bitmap;
    try {
        bitmap.Rows.SetSizeForOverwrite(int(width), int(height));
    } catch (const ELumoraError&) {
        TTiffMemoryFile::Fail("there is not enough memory for its " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    }
    // Set before the fill, because Pixels() takes its length from these two fields.
    bitmap.Width = int(width);
    bitmap.Height = int(height);
    std::ranges::fill(bitmap.Pixels(), fill);
    return bitmap;
}

} // namespace lumora
