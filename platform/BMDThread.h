#pragma once

#include "platform/BMDExecuteThread.h"

#include <QObject>
#include <functional>
#include <memory>

namespace lumora {

// A worker component: one run at a time, each on a thread of its own. The start handler runs on the
// calling thread before the run begins, the execute handler on the run's thread, the terminate handler on
// the component's own thread once the run has ended and the component reports idle.
class TBMDThread final : public QObject {
  public:
    using THandler = std::function<void(TBMDThread& sender, TBMDExecuteThread& thread)>;

    explicit TBMDThread(QObject* parent = nullptr);
    // A run still in progress is asked to stop and waited for while events are dispatched, so that its
    // pending synchronised calls are skipped; the terminate handler is not called then.
    ~TBMDThread() override;

    // Does nothing while a run is in progress.
    void Start();
    bool Running() const { return FThread != nullptr; }

    THandler OnStart;
    THandler OnExecute; // an error escaping it ends the run silently
    THandler OnTerminate;

  private:
    void RunEnded();

    std::unique_ptr<TBMDExecuteThread> FThread;
    bool FDestroying = false;
};

} // namespace lumora
