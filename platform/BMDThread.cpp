#include "platform/BMDThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace lumora {

TBMDThread::TBMDThread(QObject* parent) : QObject(parent) {}

TBMDThread::~TBMDThread() {
    if (!FThread) return;
    FDestroying = true;
    FThread->RequestStop();
    constexpr int kDispatchIntervalMs = 10;
    while (!FThread->wait(QDeadlineTimer(kDispatchIntervalMs)))
        QCoreApplication::processEvents();
}

void TBMDThread::Start() {
    if (FThread) return;
    FThread = std::make_unique<TBMDExecuteThread>(*this);
    connect(FThread.get(), &QThread::finished, this, &TBMDThread::RunEnded, Qt::QueuedConnection);
    try {
        if (OnStart) OnStart(*this, *FThread);
    } catch (...) {
        FThread.reset();
        throw;
    }
    FThread->start();
}

void TBMDThread::RunEnded() {
    if (FDestroying || !FThread) return;
    // Idle before the terminate handler runs, so that it may start the next run or close the window.
    const std::unique_ptr<TBMDExecuteThread> ended = std::move(FThread);
    ended->wait();
    if (OnTerminate) OnTerminate(*this, *ended);
}

} // namespace lumora
