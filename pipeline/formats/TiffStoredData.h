#pragma once

#include "pipeline/formats/TiffMemoryFile.h"

#include <cstdint>

namespace lumora {

// Fails with "Cannot decode the TIFF picture: ..." when the first directory's strips or tiles reach past the
// end of the file's data, or when the data is too short to hold width x height pixels even at the
// best compression its codec achieves. Runs before the picture is allocated, so a header that declares a
// large picture over a few bytes costs nothing.
void CheckTiffStoredData(const TTiffMemoryFile& file, uint32_t width, uint32_t height);

} // namespace lumora
