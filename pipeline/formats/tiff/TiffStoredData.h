#pragma once

#include "pipeline/formats/tiff/TiffMemoryFile.h"

#include <cstdint>

namespace lumora {

// Fails with "Cannot decode the TIFF picture: ..." when a strip or tile of the first directory reaches past
// the end of the file's data, holds nothing, or holds too few bytes for the samples it declares even at the
// best compression its codec achieves. Runs before anything is allocated for the pixels, so a header that
// declares a large picture or huge strips over a few bytes costs nothing.
void CheckTiffStoredData(const TTiffMemoryFile& file, uint32_t height);

} // namespace lumora
