#include "pipeline/core/WorkerPool.h"

#include "pipeline/core/ParallelRows.h"
#include "tests/support/Meeting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

using namespace lumora;
using namespace lumora::test;

// Helpers come only while offered, at most as many times as wanted, each time with its own number; when the
// offer ends every one that came has left. With no thread to give, an offer ends at once.
TEST(WorkerPool, AtMostTheWantedHelpersComeAndAllHaveLeftWhenTheOfferEnds) {
    TWorkerPool workers(3);
    for (int wanted : {0, 1, 2, 5}) {
        std::mutex mutex;
        std::vector<int> came;
        std::atomic<int> working = 0;
        {
            const TWorkerPool::TOffer offer(workers, wanted, [&](int helper) {
                ++working;
                {
                    const std::lock_guard lock(mutex);
                    came.push_back(helper);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --working;
            });
            const size_t expected = size_t(std::min(wanted, 3));
            for (int wait = 0; wait < 5000; ++wait) {
                const std::lock_guard lock(mutex);
                if (came.size() >= expected) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        EXPECT_EQ(working, 0) << wanted;
        // A worker may come again once it is done, while helpers are still wanted.
        std::sort(came.begin(), came.end());
        std::vector<int> numbers(came.size());
        std::iota(numbers.begin(), numbers.end(), 1);
        EXPECT_EQ(came, numbers) << wanted;
        EXPECT_LE(came.size(), size_t(wanted));
        EXPECT_GE(came.size(), size_t(std::min(wanted, 3)));
    }
    TWorkerPool none(0);
    const TWorkerPool::TOffer unanswered(none, 2, [](int) { ADD_FAILURE() << "no worker to come"; });
}

// An offer for all it wants has every helper at once, beside the offering thread: the pool starts threads
// for those its free workers do not cover, counting workers busy with another offer as taken.
TEST(WorkerPool, AnOfferForAllWantedStartsTheThreadsItLacks) {
    const struct {
        int Threads, BusyElsewhere, Wanted, ThreadsAfter;
    } cases[] = {{0, 0, 2, 2}, {1, 0, 3, 3}, {2, 1, 2, 3}, {4, 0, 2, 4}, {4, 1, 3, 4}};
    for (const auto& c : cases) {
        const auto label = testing::Message() << c.Wanted << " wanted of " << c.Threads << " threads, "
                                              << c.BusyElsewhere << " busy";
        TWorkerPool pool(c.Threads);
        std::atomic<bool> released = false;
        TMeeting busy(c.BusyElsewhere + 1);
        std::optional<TWorkerPool::TOffer> elsewhere;
        if (c.BusyElsewhere > 0) {
            elsewhere.emplace(pool, c.BusyElsewhere, [&](int) {
                busy.Arrive();
                released.wait(false);
            });
            EXPECT_TRUE(busy.Arrive()) << label;
        }
        TMeeting allAtOnce(c.Wanted + 1);
        std::atomic<int> met = 0;
        {
            const TWorkerPool::TOffer offer(
                pool, c.Wanted, [&](int) { met += allAtOnce.Arrive(); }, TWorkerPool::TTurnout::AllWanted);
            met += allAtOnce.Arrive();
        }
        EXPECT_EQ(met, c.Wanted + 1) << label;
        EXPECT_EQ(pool.ThreadCount(), c.ThreadsAfter) << label;
        released = true;
        released.notify_all();
    }
}

// Jobs run by the pool (as pictures side by side are) may split their rows in turn. With every thread taken
// by a job, each split is worked by the job's own thread alone; with workers free, they help. Either way
// every row of every job is worked once and nobody waits for a thread that is busy further up.
TEST(WorkerPool, JobsOnPoolThreadsSplitTheirRowsWithoutWaitingForEachOther) {
    constexpr int kRows = 400;
    TWorkerPool& pool = TWorkerPool::Shared();
    for (const bool meetFirst : {true, false}) {
        const int jobs = pool.ThreadCount() + 2; // more than the workers: the pool starts threads for them
        std::vector<std::atomic<int>> visits(size_t(jobs) * kRows); // job by job, row by row
        TMeeting allBusy(jobs);
        std::atomic<int> next = 0;
        // Each thread takes jobs until none is left; a helper that comes late finds none.
        const auto takeJobs = [&](int) {
            if (meetFirst) allBusy.Arrive();
            for (int number = next++; number < jobs; number = next++) {
                const TScopedRowThreads split(8);
                ForEachRowBand(kRows, RowThreadCount(kRows, kRows), [&](TRowBand band) {
                    for (int y = band.First; y < band.End; ++y)
                        ++visits[size_t(number) * kRows + size_t(y)];
                });
            }
        };
        {
            const TWorkerPool::TOffer offer(pool, jobs - 1, takeJobs, TWorkerPool::TTurnout::AllWanted);
            takeJobs(0);
        }
        for (int number = 0; number < jobs; ++number)
            for (int y = 0; y < kRows; ++y)
                ASSERT_EQ(visits[size_t(number) * kRows + size_t(y)], 1)
                    << "job " << number << ", row " << y << (meetFirst ? ", all busy" : "");
    }
}
