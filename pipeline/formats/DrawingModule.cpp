#include "pipeline/formats/DrawingModule.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/heif/LoadedLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace lumora {

namespace {

namespace fs = std::filesystem;

// Where the module may be: beside the program, as the build tree lays them out, and in the library folder of
// an installed program, the same way up from its programs' folder wherever the whole is installed.
std::vector<fs::path> ModulePlaces() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path folder = program.parent_path();
    return {folder / LUMORA_DRAWING_MODULE,
            (folder / LUMORA_DRAWING_MODULE_FROM_PROGRAMS / LUMORA_DRAWING_MODULE).lexically_normal()};
}

const TDrawingFunctions* LoadFunctions(const std::string& work, std::optional<TLoadedLibrary>& library) {
    if (void* linked = ::dlsym(RTLD_DEFAULT, kDrawingModuleEntry))
        return reinterpret_cast<TDrawingModuleEntry*>(linked)();
    const std::vector<fs::path> places = ModulePlaces();
    for (const fs::path& place : places) {
        std::error_code error;
        if (!fs::is_regular_file(place, error)) continue;
        library.emplace(place.c_str(), work + " needs lumora's drawing module, which cannot be loaded");
        TDrawingModuleEntry* entry = nullptr;
        library->Find(entry, kDrawingModuleEntry);
        return entry();
    }
    std::string missing = places.empty() ? "the program's own folder, which is unknown" : "";
    for (const fs::path& place : places)
        missing += (missing.empty() ? "" : " or ") + place.string();
    throw ELumoraError(work + " needs lumora's drawing module, not found at " + missing);
}

} // namespace

const TDrawingFunctions& DrawingModule(const char* work) {
    static std::mutex mutex;
    // Kept open to the end: the module's code runs until the program ends.
    static std::optional<TLoadedLibrary> library;
    static const TDrawingFunctions* functions = nullptr;
    const std::lock_guard lock(mutex);
    if (!functions) functions = LoadFunctions(work, library);
    return *functions;
}

void StartTextDrawing(int& argc, char* argv[]) {
    try {
        DrawingModule("Drawing text").StartForText(argc, argv);
    } catch (const ELumoraError&) {
        // Told for each picture that needs the module.
    }
}

} // namespace lumora
