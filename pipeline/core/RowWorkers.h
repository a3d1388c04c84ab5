#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {

// Threads kept for row work and shared by the whole process, so that a pass over a picture costs no thread
// start and pictures processed side by side share the same cores instead of each starting its own threads.
class TRowWorkers {
  public:
    using THelp = std::function<void(int helper)>;

    // One thread fewer than the processor has cores: the thread that asks for help works too.
    static TRowWorkers& Shared();

    explicit TRowWorkers(int threadCount);
    ~TRowWorkers();
    TRowWorkers(const TRowWorkers&) = delete;
    TRowWorkers& operator=(const TRowWorkers&) = delete;

    // While it lives, up to helperCount idle workers call help, each with its own number from 1 up. Its end
    // lets no more in and waits for those that came. Nobody need come: the asking thread must be able to do
    // the whole work itself.
    class TOffer {
      public:
        TOffer(TRowWorkers& workers, int helperCount, THelp help);
        ~TOffer();
        TOffer(const TOffer&) = delete;
        TOffer& operator=(const TOffer&) = delete;

      private:
        friend class TRowWorkers;
        TRowWorkers& FWorkers;
        const THelp FHelp;
        const int FWanted;
        int FJoined = 0; // guarded by the workers' mutex, as is FWorking
        int FWorking = 0;
    };

  private:
    void Serve();

    std::mutex FMutex;
    std::condition_variable FOffered;
    std::condition_variable FLeft;
    std::vector<TOffer*> FOpenOffers; // oldest first
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace lumora
