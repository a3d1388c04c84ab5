#include "pipeline/formats/heif/Dav1dLibrary.h"

#include "pipeline/formats/heif/LoadedLibrary.h"

#include <string>

namespace lumora {

const TDav1dLibrary& Dav1d() {
    // The library's name changes with its interface's major version, which the header states.
    static const TLoadedTable<TDav1dLibrary> library(
        ("libdav1d.so." + std::to_string(DAV1D_API_VERSION_MAJOR)).c_str(),
        "Cannot decode the HEIF/AVIF picture: dav1d cannot be loaded",
        [](const TLoadedLibrary& loaded, TDav1dLibrary& functions) {
#define LUMORA_DAV1D_LOOKUP(name) loaded.Find(functions.name, #name);
            LUMORA_DAV1D_FUNCTIONS(LUMORA_DAV1D_LOOKUP)
#undef LUMORA_DAV1D_LOOKUP
        });
    return library.Functions();
}

} // namespace lumora
