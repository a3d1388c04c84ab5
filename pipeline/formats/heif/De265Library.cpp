#include "pipeline/formats/heif/De265Library.h"

#include "pipeline/formats/heif/LoadedLibrary.h"

namespace lumora {

const TDe265Library& De265() {
    // The one interface version libde265 has had; its name has kept this number.
    static const TLoadedTable<TDe265Library> library(
        "libde265.so.0", "Cannot decode the HEIF/AVIF picture: libde265 cannot be loaded",
        LUMORA_LOOK_UP_FUNCTIONS(LUMORA_DE265_FUNCTIONS));
    return library.Functions();
}

} // namespace lumora
