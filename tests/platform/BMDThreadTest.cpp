/*
 * Takes TBMDThread through whole runs and checks where its handlers run, in which order, and how a
 * run ends. Start calls OnStart on the owning thread, OnExecute runs on another thread, and
 * Synchronize carries a call from there back to the owner, where OnTerminate comes last. The owner
 * has to dispatch events for this, so the tests wait through DispatchUntil instead of blocking.
 */
#include "platform/BMDThread.h"

#include "EventLoop.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace lumora {
namespace {

using test::DispatchUntil;

// Records which handler ran, in which order and on which thread.
struct TRecorder {
    std::vector<std::string> Events;
    QThread* ExecuteThread = nullptr;
    // Starts as true so that the check for false fails unless the terminate handler has stored its
    // own value.
    bool RunningInTerminate = true;
};

TEST(BMDThreadTest, HandlersRunInOrderOnTheirThreads) {
    TBMDThread worker;
    TRecorder recorder;
    worker.OnStart = [&](TBMDThread& sender, TBMDExecuteThread&) {
        EXPECT_EQ(QThread::currentThread(), worker.thread());
        EXPECT_TRUE(sender.Running());
        recorder.Events.push_back("start");
    };
    worker.OnExecute = [&](TBMDThread&, TBMDExecuteThread& thread) {
        recorder.ExecuteThread = QThread::currentThread();
        // The worker waits here until the owning thread has run the call, which is why
        // "synchronised" comes before the entry below.
        thread.Synchronize([&] {
            EXPECT_EQ(QThread::currentThread(), worker.thread());
            recorder.Events.push_back("synchronised");
        });
        recorder.Events.push_back("execute after the call");
    };
    worker.OnTerminate = [&](TBMDThread& sender, TBMDExecuteThread&) {
        EXPECT_EQ(QThread::currentThread(), worker.thread());
        recorder.RunningInTerminate = sender.Running();
        recorder.Events.push_back("terminate");
    };

    // The worker cannot add an entry before the next check: its first one waits in Synchronize
    // until this thread dispatches events.
    worker.Start();
    // The start handler has run before Start returns.
    ASSERT_EQ(recorder.Events, std::vector<std::string>{"start"});
    ASSERT_TRUE(
        DispatchUntil([&] { return !recorder.Events.empty() && recorder.Events.back() == "terminate"; }));
    EXPECT_EQ(recorder.Events,
              (std::vector<std::string>{"start", "synchronised", "execute after the call", "terminate"}));
    EXPECT_NE(recorder.ExecuteThread, worker.thread());
    EXPECT_FALSE(recorder.RunningInTerminate);
    EXPECT_FALSE(worker.Running());
}

TEST(BMDThreadTest, StartWhileRunningIsIgnored) {
    TBMDThread worker;
    // Atomic, as this thread sets it while the worker polls it. It holds the first run open, so
    // the second Start surely falls within it.
    std::atomic<bool> release = false;
    int starts = 0, executes = 0, terminates = 0;
    worker.OnStart = [&](TBMDThread&, TBMDExecuteThread&) { ++starts; };
    worker.OnExecute = [&](TBMDThread&, TBMDExecuteThread&) {
        ++executes;
        while (!release)
            QThread::msleep(1);
    };
    worker.OnTerminate = [&](TBMDThread&, TBMDExecuteThread&) { ++terminates; };

    worker.Start();
    worker.Start();
    EXPECT_EQ(starts, 1);
    release = true;
    ASSERT_TRUE(DispatchUntil([&] { return terminates == 1; }));
    EXPECT_EQ(executes, 1);

    // Once idle it starts again.
    worker.Start();
    // release is still true, so the second run leaves its loop at once.
    ASSERT_TRUE(DispatchUntil([&] { return terminates == 2; }));
    EXPECT_EQ(starts, 2);
}

TEST(BMDThreadTest, AnErrorEndsTheRunSilentlyAndTheTerminateHandlerRuns) {
    TBMDThread worker;
    bool terminated = false;
    bool afterError = false;
    worker.OnExecute = [&](TBMDThread&, TBMDExecuteThread&) {
        // An exception leaving a thread's entry function would end the process, so the run has to
        // catch it before that.
        throw std::runtime_error("decoder failed");
        afterError = true;
    };
    worker.OnTerminate = [&](TBMDThread&, TBMDExecuteThread&) { terminated = true; };
    worker.Start();
    ASSERT_TRUE(DispatchUntil([&] { return terminated; }));
    EXPECT_FALSE(afterError);
}

TEST(BMDThreadTest, AnErrorInASynchronisedCallIsRaisedInTheWorker) {
    TBMDThread worker;
    std::string seen;
    bool terminated = false;
    worker.OnExecute = [&](TBMDThread&, TBMDExecuteThread& thread) {
        try {
            // Thrown on the owning thread and raised again in the worker with its type kept, or
            // the catch below would not match.
            thread.Synchronize([] { throw std::runtime_error("from the window"); });
        } catch (const std::runtime_error& error) {
            seen = error.what();
        }
    };
    worker.OnTerminate = [&](TBMDThread&, TBMDExecuteThread&) { terminated = true; };
    worker.Start();
    ASSERT_TRUE(DispatchUntil([&] { return terminated; }));
    EXPECT_EQ(seen, "from the window");
}

TEST(BMDThreadTest, DestructionWaitsSkipsSynchronisedCallsAndRaisesNoTerminate) {
    std::atomic<bool> entered = false;
    std::atomic<bool> finished = false;
    // Needs no atomic: Synchronize runs the increments on the owning thread, which also reads the
    // count.
    int synchronisedCalls = 0;
    bool terminated = false;
    {
        TBMDThread worker;
        worker.OnExecute = [&](TBMDThread&, TBMDExecuteThread& thread) {
            entered = true;
            // Keeps asking for the window until the stop request makes every call return at once.
            while (!thread.StopRequested())
                thread.Synchronize([&] { ++synchronisedCalls; });
            // After the stop request these must return without running. If they waited for the
            // owner while its destructor waits for the worker, neither would go on.
            for (int i = 0; i < 3; ++i)
                thread.Synchronize([&] { ++synchronisedCalls; });
            finished = true;
        };
        worker.OnTerminate = [&](TBMDThread&, TBMDExecuteThread&) { terminated = true; };
        worker.Start();
        ASSERT_TRUE(DispatchUntil([&] { return entered && synchronisedCalls > 0; }));
    }
    // Read after the destructor has returned, so a call still queued then would run in
    // processEvents and show as a higher count.
    const int callsAtDestruction = synchronisedCalls;
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    EXPECT_EQ(synchronisedCalls, callsAtDestruction);
    EXPECT_FALSE(terminated);
}

TEST(BMDThreadTest, ASynchronisedCallFromTheOwningThreadRunsAtOnce) {
    TBMDThread worker;
    // Made directly and not started, so this thread is the caller. Queueing the call and waiting
    // for it would block the thread that has to run it.
    TBMDExecuteThread thread(worker);
    bool ran = false;
    thread.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    thread.RequestStop();
    // Reset, or the true from the first call would hide that the second was skipped.
    ran = false;
    thread.Synchronize([&] { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace lumora
