#pragma once

#include <QThread>
#include <atomic>
#include <functional>

namespace lumora {

class TBMDThread;

// The thread of one run of a worker component. It lives from the component's start until the component's
// terminate handler has run, and is then freed by the component. A thread of its own rather than one of the
// shared pool's: its synchronised calls hold it while the user-interface thread works, and the thread that
// starts a run, the user-interface thread, may not do the run's work itself as an offer to the pool requires.
class TBMDExecuteThread final : public QThread {
  public:
    explicit TBMDExecuteThread(TBMDThread& owner);

    // Runs method on the thread that owns the component and waits for it. Called on that thread, it runs at
    // once; after a stop request it returns at once without running. An error raised by method is raised
    // again here.
    void Synchronize(const std::function<void()>& method);

    void RequestStop() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }

  protected:
    void run() override;

  private:
    TBMDThread& FOwner;
    std::atomic<bool> FStopRequested = false;
};

} // namespace lumora
