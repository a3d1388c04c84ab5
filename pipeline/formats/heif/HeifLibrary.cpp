#include "pipeline/formats/heif/HeifLibrary.h"

#include "pipeline/core/LumoraError.h"

#include <dlfcn.h>
#include <memory>
#include <string>

namespace lumora {

namespace {

// libheif has kept this name through all of its version 1.
static_assert(LIBHEIF_NUMERIC_VERSION >> 24 == 1);
constexpr const char* kLibheifName = "libheif.so.1";

struct TLibraryClose {
    void operator()(void* handle) const { ::dlclose(handle); }
};

[[noreturn]] void ThrowCannotLoad(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: libheif cannot be loaded: " + reason);
}

// The loaded library with its functions, initialised for as long as the program runs.
class TLoadedLibheif {
  public:
    TLoadedLibheif() : FHandle(::dlopen(kLibheifName, RTLD_NOW | RTLD_LOCAL)) {
        if (!FHandle) ThrowCannotLoad(::dlerror());
#define LUMORA_HEIF_LOOKUP(name)                                                                             \
    FFunctions.name = reinterpret_cast<decltype(&::name)>(::dlsym(FHandle.get(), #name));                    \
    if (!FFunctions.name) ThrowCannotLoad(std::string(kLibheifName) + " has no " #name);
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
    std::unique_ptr<void, TLibraryClose> FHandle;
    THeifLibrary FFunctions;
};

} // namespace

const THeifLibrary& Heif() {
    static const TLoadedLibheif library;
    return library.Functions();
}

} // namespace lumora
