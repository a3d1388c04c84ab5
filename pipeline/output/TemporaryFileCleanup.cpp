#include "pipeline/output/TemporaryFileCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumora {

namespace {

// A signal handler may run on any thread at any moment, even while a slot is being filled or emptied, and
// may only call async-signal-safe functions: hence fixed slots whose state alone is shared, atomically.
enum TSlotState : int { kFree, kFilling, kListed, kRemoving };
static_assert(std::atomic<int>::is_always_lock_free);

struct TSlot {
    std::atomic<int> State{kFree};
    int FolderFd = -1;
    char Name[NAME_MAX + 1] = {};
};

// Far more than the names listed at once (three per worker: the temporary file and a trash entry's two).
std::array<TSlot, 256> gSlots;

constexpr std::array kCleanedSignals{SIGINT, SIGTERM, SIGHUP};

void RemoveListedFilesAndEnd(int signal) {
    for (TSlot& slot : gSlots) {
        int listed = kListed;
        // Claimed for good: the slot is never filled again, so its name cannot change under unlinkat.
        if (slot.State.compare_exchange_strong(listed, kRemoving)) ::unlinkat(slot.FolderFd, slot.Name, 0);
    }
    // The default action, taken once the handler returns, gives the exit status the signal stands for.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

} // namespace

void InstallTemporaryFileCleanup() {
    for (const int signal : kCleanedSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        const bool isDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!isDefault) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveListedFilesAndEnd;
        cleanup.sa_flags = SA_RESTART;
        sigemptyset(&cleanup.sa_mask);
        // While a thread removes the files, the other cleaned signals wait instead of ending it half-way.
        for (const int other : kCleanedSignals)
            sigaddset(&cleanup.sa_mask, other);
        ::sigaction(signal, &cleanup, nullptr);
    }
}

TTemporaryFileRegistration::TTemporaryFileRegistration(int folderFd, const std::string& name) : FSlot(-1) {
    if (name.size() > NAME_MAX) return; // no such file can be created either
    for (size_t i = 0; i < gSlots.size(); ++i) {
        int free = kFree;
        if (!gSlots[i].State.compare_exchange_strong(free, kFilling)) continue;
        gSlots[i].FolderFd = folderFd;
        std::memcpy(gSlots[i].Name, name.c_str(), name.size() + 1);
        gSlots[i].State.store(kListed);
        FSlot = int(i);
        return;
    }
}

TTemporaryFileRegistration::~TTemporaryFileRegistration() {
    Withdraw();
}

bool TTemporaryFileRegistration::Withdraw() {
    if (FSlot < 0) return true;
    // A slot a handler has claimed stays claimed: the program is ending.
    int listed = kListed;
    const bool withdrawn = gSlots[size_t(FSlot)].State.compare_exchange_strong(listed, kFree);
    FSlot = -1;
    return withdrawn;
}

} // namespace lumora
