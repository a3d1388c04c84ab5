/*
 * Runs offered help on a set of kept threads that can grow. An offer joins a shared list under
 * FMutex, threads in Serve join the oldest one and call its help with the mutex released, and the
 * offer's destructor waits until its last helper has left. FBusy counts the helping threads over
 * all offers, which tells an AllWanted offer how many threads are free.
 */
#include "pipeline/core/WorkerPool.h"

#include "pipeline/core/ProcessorCount.h"

#include <algorithm>
#include <system_error>

namespace lumora {

TWorkerPool& TWorkerPool::Shared() {
    // Never destroyed: a thread still at work while the process exits must not find the pool gone.
    static TWorkerPool& pool = *new TWorkerPool(ProcessorCount() - 1);
    return pool;
}

TWorkerPool::TWorkerPool(int threadCount) {
    const std::lock_guard lock(FMutex);
    StartThreads(threadCount);
}

TWorkerPool::~TWorkerPool() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FOffered.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

int TWorkerPool::ThreadCount() const {
    const std::lock_guard lock(FMutex);
    return int(FThreads.size());
}

void TWorkerPool::StartThreads(int count) {
    for (int i = 0; i < count; ++i) {
        try {
            FThreads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            return;
        }
    }
}

void TWorkerPool::Serve() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FOffered.wait(lock, [this] { return FStopping || !FOpenOffers.empty(); });
        if (FStopping) return;
        TOffer& offer = *FOpenOffers.front();
        const int helper = ++offer.FJoined;
        ++offer.FWorking;
        ++FBusy;
        if (offer.FJoined == offer.FWanted) FOpenOffers.erase(FOpenOffers.begin());
        lock.unlock();
        offer.FHelp(helper);
        lock.lock();
        --offer.FWorking;
        --FBusy;
        FLeft.notify_all();
    }
}

TWorkerPool::TOffer::TOffer(TWorkerPool& pool, int helperCount, THelp help, TTurnout turnout)
    : FPool(pool), FHelp(std::move(help)), FWanted(helperCount) {
    if (FWanted <= 0) return;
    {
        const std::lock_guard lock(FPool.FMutex);
        // With 4 helpers wanted and 3 threads of which 2 are busy, one is free, so 3 more start.
        // When enough are free the count is zero or negative and none starts. The started threads
        // stay in the pool after the offer ends.
        if (turnout == TTurnout::AllWanted)
            FPool.StartThreads(FWanted - (int(FPool.FThreads.size()) - FPool.FBusy));
        FPool.FOpenOffers.push_back(this);
    }
    FPool.FOffered.notify_all();
}

TWorkerPool::TOffer::~TOffer() {
    std::unique_lock lock(FPool.FMutex);
    std::erase(FPool.FOpenOffers, this);
    FPool.FLeft.wait(lock, [this] { return FWorking == 0; });
}

} // namespace lumora
