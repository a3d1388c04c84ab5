#include "pipeline/formats/heif/HeifLibrary.h"

#include "pipeline/formats/heif/LoadedLibrary.h"

namespace lumora {

namespace {

// libheif has kept this name through all of its version 1.
static_assert(LIBHEIF_NUMERIC_VERSION >> 24 == 1);
constexpr const char* kLibheifName = "libheif.so.1";

// The loaded library with its functions, initialised for as long as the program runs.
class TLoadedLibheif {
  public:
    TLoadedLibheif() : FLibrary(kLibheifName, "Cannot decode the HEIF/AVIF picture: libheif cannot be loaded") {
#define LUMORA_HEIF_LOOKUP(name) FLibrary.Find(FFunctions.name, #name);
        LUMORA_HEIF_FUNCTIONS(LUMORA_HEIF_LOOKUP)
#undef LUMORA_HEIF_LOOKUP
        FFunctions.heif_init(nullptr);
    }
    ~TLoadedLibheif() {
        FFunctions.heif_deinit();
    }
    TLoadedLibheif(const TLoadedLibheif&) = delete;
    TLoadedLibheif& operator=(const TLoadedLibheif&) = delete;

    const THeifLibrary& Functions() const {
        return FFunctions;
    }

  private:
    TLoadedLibrary FLibrary;
    THeifLibrary FFunctions;
};

} // namespace

const THeifLibrary& Heif() {
    static const TLoadedLibheif library;
    return library.Functions();
}

} // namespace lumora
