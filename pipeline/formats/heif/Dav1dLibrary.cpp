#include "pipeline/formats/heif/Dav1dLibrary.h"

#include "pipeline/formats/heif/LoadedLibrary.h"

#include <string>

namespace lumora {

namespace {

// The library's name changes with its interface's major version, which the header states.
const std::string kDav1dName = "libdav1d.so." + std::to_string(DAV1D_API_VERSION_MAJOR);

class TLoadedDav1d {
  public:
    TLoadedDav1d()
        : FLibrary(kDav1dName.c_str(), "Cannot decode the HEIF/AVIF picture: dav1d cannot be loaded") {
#define LUMORA_DAV1D_LOOKUP(name) FLibrary.Find(FFunctions.name, #name);
        LUMORA_DAV1D_FUNCTIONS(LUMORA_DAV1D_LOOKUP)
#undef LUMORA_DAV1D_LOOKUP
    }

    const TDav1dLibrary& Functions() const {
        return FFunctions;
    }

  private:
    TLoadedLibrary FLibrary;
    TDav1dLibrary FFunctions;
};

} // namespace

const TDav1dLibrary& Dav1d() {
    static const TLoadedDav1d library;
    return library.Functions();
}

} // namespace lumora
