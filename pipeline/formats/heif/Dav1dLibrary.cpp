#include "pipeline/formats/heif/Dav1dLibrary.h"

#include "pipeline/formats/heif/LoadedLibrary.h"

#include <string>

namespace lumora {

const TDav1dLibrary& Dav1d() {
    // The library's name changes with its interface's major version, which the header states.
    static const TLoadedTable<TDav1dLibrary> library(
        ("libdav1d.so." + std::to_string(DAV1D_API_VERSION_MAJOR)).c_str(),
        "Cannot decode the HEIF/AVIF picture: dav1d cannot be loaded",
        LUMORA_LOOK_UP_FUNCTIONS(LUMORA_DAV1D_FUNCTIONS));
    return library.Functions();
}

} // namespace lumora
