#pragma once

#include "pipeline/output/TemporaryFileCleanup.h"

#include <string>

namespace lumora {

// A name in a folder that lasts only if kept: once its file is made, the file goes again when the object
// goes, and while the name is listed, a signal that ends the program removes it too.
class TProvisionalName {
  public:
    // Lists the name for the signal cleanup at once. Only a name that no other file can hold (a fresh random
    // one) may be listed before its file is made; any other is made first, so that no signal takes a file
    // that is not ours.
    TProvisionalName(int folderFd, std::string name);
    ~TProvisionalName();
    TProvisionalName(const TProvisionalName&) = delete;
    TProvisionalName& operator=(const TProvisionalName&) = delete;

    const std::string& Name() const { return FName; }
    // The file now carries the name and is ours to remove.
    void Made() { FMade = true; }
    // Takes the name off the signal cleanup's list; false when a signal came first (see Withdraw).
    bool Unlist() { return FRegistration.Withdraw(); }
    // The file stays under the name, or has left it by a rename: it is no longer removed.
    void Keep() { FMade = false; }

  private:
    int FFolderFd;
    std::string FName;
    TTemporaryFileRegistration FRegistration;
    bool FMade = false;
};

} // namespace lumora
