/*
 * Wraps dlopen, dlsym and dlclose so that failures become ELumoraError; functions found must not
 * be called once the library object is gone.
 */
#include "pipeline/formats/heif/LoadedLibrary.h"

#include "pipeline/core/LumoraError.h"

#include <dlfcn.h>
#include <utility>

namespace lumora {

void TLoadedLibrary::TClose::operator()(void* handle) const {
    ::dlclose(handle);
}

// RTLD_NOW resolves undefined functions here, so a missing one fails at opening.
TLoadedLibrary::TLoadedLibrary(const char* fileName, std::string failure)
    : FFileName(fileName), FFailure(std::move(failure)), FHandle(::dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
    if (!FHandle) throw ELumoraError(FFailure + ": " + ::dlerror());
}

void* TLoadedLibrary::Symbol(const char* name) const {
    void* symbol = ::dlsym(FHandle.get(), name);
    if (!symbol) throw ELumoraError(FFailure + ": " + FFileName + " has no " + name);
    return symbol;
}

} // namespace lumora
