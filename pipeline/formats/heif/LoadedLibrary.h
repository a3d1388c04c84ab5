#pragma once

#include <memory>
#include <string>
#include <utility>

namespace lumora {

// A shared library opened at run time, for a decoder that most runs of the program never need: linked in,
// it would load at every start. Fails with ELumoraError "<failure>: <reason>" when the library cannot be
// opened or lacks a function.
class TLoadedLibrary {
  public:
    TLoadedLibrary(const char* fileName, std::string failure);

    // Sets function to the library's function of that name.
    template <typename TFunction>
    void Find(TFunction*& function, const char* name) const {
        function = reinterpret_cast<TFunction*>(Symbol(name));
    }

  private:
    struct TClose {
        void operator()(void* handle) const;
    };

    void* Symbol(const char* name) const;

    std::string FFileName;
    std::string FFailure;
    std::unique_ptr<void, TClose> FHandle;
};

// A library opened at run time with its table of functions, filled by lookUp(library, table), which calls
// Find for each of them: LUMORA_LOOK_UP_FUNCTIONS(list) is that look-up for the functions an X-macro list
// names, each member named as its function.
template <typename TTable>
class TLoadedTable {
  public:
    template <typename TLookUp>
    TLoadedTable(const char* fileName, std::string failure, TLookUp lookUp)
        : FLibrary(fileName, std::move(failure)) {
        lookUp(FLibrary, FFunctions);
    }

    const TTable& Functions() const { return FFunctions; }

  private:
    TLoadedLibrary FLibrary;
    TTable FFunctions;
};

} // namespace lumora

#define LUMORA_LOOK_UP_FUNCTION(name) loaded.Find(functions.name, #name);
#define LUMORA_LOOK_UP_FUNCTIONS(list)                                                                       \
    [](const ::lumora::TLoadedLibrary& loaded, auto& functions) { list(LUMORA_LOOK_UP_FUNCTION) }
