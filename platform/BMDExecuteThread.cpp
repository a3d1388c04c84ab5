#include "platform/BMDExecuteThread.h"

#include "platform/BMDThread.h"

#include <exception>

namespace lumora {

TBMDExecuteThread::TBMDExecuteThread(TBMDThread& owner) : FOwner(owner) {}

void TBMDExecuteThread::Synchronize(const std::function<void()>& method) {
    if (StopRequested()) return;
    if (QThread::currentThread() == FOwner.thread()) {
        method();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &FOwner,
        [&] {
            // The stop request may have come while this call waited in the queue.
            if (StopRequested()) return;
            try {
                method();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

void TBMDExecuteThread::run() {
    try {
        if (FOwner.OnExecute) FOwner.OnExecute(FOwner, *this);
    } catch (...) {
        // An error ends the run without a message; the terminate handler still runs.
    }
}

} // namespace lumora
