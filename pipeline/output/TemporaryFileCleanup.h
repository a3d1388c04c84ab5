#pragma once

#include <string>

namespace lumora {

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files registered at that moment before the program
// ends as the signal demands. A signal that was ignored stays ignored, and one that already has a handler
// keeps it: that handler's program may carry on, and must then find its files where it left them. Called
// once from main(), before any file is written.
void InstallTemporaryFileCleanup();

// Puts the name in the folder on the list of files that a signal removes, while the object lives. It is
// registered before the file is created, so there is no moment in which a signal could leave it behind.
// Should every place on the list be taken, the name goes unlisted and simply has no such cover.
class TTemporaryFileRegistration {
  public:
    TTemporaryFileRegistration(int folderFd, const std::string& name);
    ~TTemporaryFileRegistration();
    TTemporaryFileRegistration(const TTemporaryFileRegistration&) = delete;
    TTemporaryFileRegistration& operator=(const TTemporaryFileRegistration&) = delete;

    // Takes the name off the list now. False when a signal came first and removed the file: the program is
    // ending, and nothing that counts on the file may follow.
    bool Withdraw();

  private:
    int FSlot;
};

} // namespace lumora
