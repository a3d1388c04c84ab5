#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace lumora::test {

// Points XDG_DATA_HOME at a fresh folder while it lives, so that a test that replaces files fills a home
// trash of its own and never the user's.
class TTrashHome {
  public:
    TTrashHome() {
        if (const char* before = std::getenv("XDG_DATA_HOME")) FBefore = before;
        ::setenv("XDG_DATA_HOME", FDataHome.Path().c_str(), 1);
    }
    ~TTrashHome() {
        if (FBefore)
            ::setenv("XDG_DATA_HOME", FBefore->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    TTrashHome(const TTrashHome&) = delete;
    TTrashHome& operator=(const TTrashHome&) = delete;

    std::string DataHome() const { return FDataHome.Path(); }
    std::string Trash() const { return FDataHome / "Trash"; }
    std::string Files() const { return FDataHome / "Trash/files"; }
    std::string Info() const { return FDataHome / "Trash/info"; }

  private:
    TTempFolder FDataHome;
    std::optional<std::string> FBefore;
};

} // namespace lumora::test
