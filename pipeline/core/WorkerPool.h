#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {

// Threads kept for the whole process and shared by all of its work: the bands of a picture's rows, pictures
// processed side by side, the companion of a decoder. A pass over a picture costs no thread start, and work
// started in several places shares the same cores instead of each starting threads of its own.
//
// Work is offered, never handed over: whoever offers it works on it too, and must be able to do all of it
// alone. So an offer made on a pool thread (a picture processed by the pool splitting its rows) never waits
// for a thread that is busy further up, and a process that may start no thread at all still does its work.
class TWorkerPool {
  public:
    using THelp = std::function<void(int helper)>;

    // Who comes to an offer: the workers that are free, or every helper wanted, the pool starting threads for
    // those it cannot spare (as pictures side by side, whose number the user chose).
    enum class TTurnout { FreeWorkers, AllWanted };

    // One thread fewer than ProcessorCount(): the thread that offers work works too.
    static TWorkerPool& Shared();

    explicit TWorkerPool(int threadCount);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    int ThreadCount() const;

    // While it lives, up to helperCount workers call help, each with its own number from 1 up. Its end lets
    // no more in and waits for those that came.
    class TOffer {
      public:
        TOffer(TWorkerPool& pool, int helperCount, THelp help, TTurnout turnout = TTurnout::FreeWorkers);
        ~TOffer();
        TOffer(const TOffer&) = delete;
        TOffer& operator=(const TOffer&) = delete;

      private:
        friend class TWorkerPool;
        TWorkerPool& FPool;
        const THelp FHelp;
        const int FWanted;
        int FJoined = 0; // guarded by the pool's mutex, as is FWorking
        int FWorking = 0;
    };

  private:
    // Called with FMutex held. Fewer start when the system allows no more threads: the offerers do more of
    // the work themselves.
    void StartThreads(int count);
    void Serve();

    mutable std::mutex FMutex;
    std::condition_variable FOffered;
    std::condition_variable FLeft;
    std::vector<TOffer*> FOpenOffers; // oldest first
    int FBusy = 0;                    // threads helping with an offer
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace lumora
