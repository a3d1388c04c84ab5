#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace lumora::test;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// lumora-batch started with the cleaned signals at their defaults, as from a terminal, even where the test
// runner ignores them; ended and reaped when the test is left early.
class TBatchProcess {
  public:
    TBatchProcess(std::vector<std::string> arguments, std::vector<std::string> environment) {
        arguments.insert(arguments.begin(), LUMORA_BATCH_EXE);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&FPid, LUMORA_BATCH_EXE, nullptr, &attributes, argv.data(), envp.data()) != 0)
            FPid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~TBatchProcess() {
        if (FPid <= 0 || FStatus) return;
        ::kill(FPid, SIGKILL);
        Wait();
    }
    TBatchProcess(const TBatchProcess&) = delete;
    TBatchProcess& operator=(const TBatchProcess&) = delete;

    bool Started() const { return FPid > 0; }
    bool Running() {
        int status = 0;
        if (FStatus || ::waitpid(FPid, &status, WNOHANG) == 0) return !FStatus;
        FStatus = status;
        return false;
    }
    bool Signal(int signal) const { return !FStatus && ::kill(FPid, signal) == 0; }
    // The wait status once the process has ended.
    int Wait() {
        int status = 0;
        if (!FStatus) {
            while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
            }
            FStatus = status;
        }
        return *FStatus;
    }

  private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

bool IsOurTemporaryName(const std::string& name) {
    return name.starts_with(".") && name.find(".lumora-") != std::string::npos;
}

bool TemporaryFileIn(const TTempFolder& folder) {
    const auto names = NamesIn(folder.Path());
    return std::any_of(names.begin(), names.end(), IsOurTemporaryName);
}

// Waits, bounded, until the batch's write reaches its temporary name (the picture is small, so it comes
// within a second or two).
bool AwaitTemporaryFile(TBatchProcess& batch, const TTempFolder& folder) {
    for (int tries = 0; tries < 1200 && batch.Running() && !TemporaryFileIn(folder); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return TemporaryFileIn(folder);
}

} // namespace

// A signal while lumora-batch replaces a photo leaves the photo as it was and no temporary file. The write
// is held back under its temporary name (the test hook of the writer) until the signal comes.
TEST(LumoraBatchSignals, ASignalDuringAWriteLeavesTheOriginalAndNoTemporaryFile) {
    const auto original = ReadAll(std::string(LUMORA_SAMPLES_DIR) + "/orientation_landscape_2.jpg");
    ASSERT_FALSE(original.empty());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TTempFolder folder, dataHome;
        const std::string photo = folder.Write("photo.jpg", original);
        TBatchProcess batch({"--replace", photo},
                            {"LUMORA_TEST_WRITE_DELAY_MS=600000", "XDG_DATA_HOME=" + dataHome.Path()});
        ASSERT_TRUE(batch.Started());
        ASSERT_TRUE(AwaitTemporaryFile(batch, folder)) << "the write never reached its temporary name";

        ASSERT_TRUE(batch.Signal(signal));
        const int status = batch.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(ReadAll(photo), original);
        EXPECT_TRUE(fs::is_empty(dataHome.Path())) << "nothing went to the Trash";
    }
}

// A run killed outright leaves its finished file under its temporary name. While the run lived, it held the
// file, and another run writing into the folder left it; the first run after the kill removes it, and
// replaces the photo with its original in the Trash.
TEST(LumoraBatchSignals, WhatAKilledRunLeftIsRemovedByTheNextRunThatWritesThere) {
    const auto original = ReadAll(std::string(LUMORA_SAMPLES_DIR) + "/orientation_landscape_2.jpg");
    ASSERT_FALSE(original.empty());
    TTempFolder folder, dataHome;
    const std::string photo = folder.Write("photo.jpg", original);
    const std::string other = folder.Write("other.jpg", original);
    const std::string trashHome = "XDG_DATA_HOME=" + dataHome.Path();
    TBatchProcess killed({"--replace", photo}, {"LUMORA_TEST_WRITE_DELAY_MS=600000", trashHome});
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(AwaitTemporaryFile(killed, folder)) << "the write never reached its temporary name";

    TBatchProcess meanwhile({other}, {trashHome});
    const int meanwhileStatus = meanwhile.Wait();
    EXPECT_TRUE(WIFEXITED(meanwhileStatus) && WEXITSTATUS(meanwhileStatus) == 0) << meanwhileStatus;
    EXPECT_TRUE(TemporaryFileIn(folder)) << "a file a live run holds is not a leftover";

    ASSERT_TRUE(killed.Signal(SIGKILL));
    const int killedStatus = killed.Wait();
    EXPECT_TRUE(WIFSIGNALED(killedStatus) && WTERMSIG(killedStatus) == SIGKILL) << killedStatus;
    EXPECT_TRUE(TemporaryFileIn(folder));
    EXPECT_EQ(ReadAll(photo), original);

    TBatchProcess next({"--replace", photo}, {trashHome});
    const int nextStatus = next.Wait();
    EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << nextStatus;
    EXPECT_EQ(NamesIn(folder.Path()),
              (std::vector<std::string>{"other-lumora.jpg", "other.jpg", "photo.jpg"}));
    EXPECT_NE(ReadAll(photo), original);
    EXPECT_EQ(ReadAll(dataHome / "Trash/files/photo.jpg"), original);
}
