#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumora::test {

// A meeting of threads that shows work running at once: each arrival waits for the others. A thread that
// never comes fails the test instead of hanging it: after a long while the others give up.
class TMeeting {
  public:
    explicit TMeeting(int expected) : FExpected(expected) {}

    // Whether all the expected threads were there at once.
    bool Arrive() {
        std::unique_lock lock(FMutex);
        if (++FArrived == FExpected) FAllCame.notify_all();
        return FAllCame.wait_for(lock, std::chrono::minutes(1), [this] { return FArrived >= FExpected; });
    }

  private:
    const int FExpected;
    std::mutex FMutex;
    std::condition_variable FAllCame;
    int FArrived = 0;
};

} // namespace lumora::test
