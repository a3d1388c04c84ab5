/*
 * Lends threads to whoever makes a TOffer: the offer enters a shared list, and a thread in Serve
 * takes the oldest one, runs its help with the mutex released, then goes back to waiting. An
 * offer's destructor takes it off the list and waits until FWorking is zero, so a helper never
 * outlives the offer it works on. The list, the counts and the stop flag are guarded by FMutex.
 */
#include "pipeline/core/RowWorkers.h"

#include <algorithm>
#include <system_error>

namespace lumora {

TRowWorkers& TRowWorkers::Shared() {
    // Never destroyed: a thread still at work while the process exits must not find the workers gone.
    static TRowWorkers& workers =
        *new TRowWorkers(int(std::max(1u, std::thread::hardware_concurrency())) - 1);
    return workers;
}

TRowWorkers::TRowWorkers(int threadCount) {
    for (int i = 0; i < threadCount; ++i) {
        try {
            FThreads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            break; // the system allows no more threads: the askers do more of the work themselves
        }
    }
}

TRowWorkers::~TRowWorkers() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FOffered.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

void TRowWorkers::Serve() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FOffered.wait(lock, [this] { return FStopping || !FOpenOffers.empty(); });
        if (FStopping) return;
        TOffer& offer = *FOpenOffers.front();
        // Numbered under the mutex, so no two helpers of an offer share a number: with FWanted 3
        // they get 1, 2 and 3, and the third closes the offer.
        const int helper = ++offer.FJoined;
        ++offer.FWorking;
        if (offer.FJoined == offer.FWanted) FOpenOffers.erase(FOpenOffers.begin());
        lock.unlock();
        offer.FHelp(helper);
        lock.lock();
        --offer.FWorking;
        FLeft.notify_all();
    }
}

TRowWorkers::TOffer::TOffer(TRowWorkers& workers, int helperCount, THelp help)
    : FWorkers(workers), FHelp(std::move(help)), FWanted(helperCount) {
    if (FWanted <= 0) return;
    {
        const std::lock_guard lock(FWorkers.FMutex);
        FWorkers.FOpenOffers.push_back(this);
    }
    FWorkers.FOffered.notify_all();
}

TRowWorkers::TOffer::~TOffer() {
    std::unique_lock lock(FWorkers.FMutex);
    std::erase(FWorkers.FOpenOffers, this);
    FWorkers.FLeft.wait(lock, [this] { return FWorking == 0; });
}

} // namespace lumora
