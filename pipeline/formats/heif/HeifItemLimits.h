#pragma once

#include "pipeline/formats/heif/HeifItems.h"

namespace lumora {

// Refuses, before libheif allocates or decodes anything, a file whose items would cost far more than their
// picture: an item, a grid or overlay canvas or a coded stream over the picture size limit ("... exceed the
// picture size limit ..."), derived items nested deeper than a real file nests them, or more coded images
// than any real picture is made of ("Cannot decode the HEIF/AVIF picture: ..."). Returns how deep derived
// items nest (0 when every item is coded directly, 1 for a grid of tiles).
int CheckHeifItems(const THeifItems& items);

} // namespace lumora
