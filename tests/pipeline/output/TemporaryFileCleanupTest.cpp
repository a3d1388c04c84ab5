#include "pipeline/output/TemporaryFileCleanup.h"

#include "pipeline/core/UniqueFd.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;
namespace fs = std::filesystem;

namespace {

extern "C" void EndWithCode3(int) {
    ::_exit(3);
}

enum class TBefore { Default, Ignored, OwnHandler };

void SetDisposition(int signal, TBefore before) {
    struct sigaction action {};
    action.sa_handler = before == TBefore::Default   ? SIG_DFL
                        : before == TBefore::Ignored ? SIG_IGN
                                                     : EndWithCode3;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

// Each case runs in a child process that lists one file, lists and unlists another, and gets the signal.
// The cleanup takes over a signal only where the program would simply have ended.
TEST(TemporaryFileCleanupDeathTest, ASignalRemovesTheListedFilesAndEndsAsItWouldHave) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder, not make its own
    struct TCase {
        int Signal;
        TBefore Before;
        std::function<bool(int)> Ends;
        bool Removed;
    };
    const TCase cases[] = {
        {SIGTERM, TBefore::Default, ::testing::KilledBySignal(SIGTERM), true},
        {SIGINT, TBefore::Default, ::testing::KilledBySignal(SIGINT), true},
        {SIGHUP, TBefore::Default, ::testing::KilledBySignal(SIGHUP), true},
        {SIGHUP, TBefore::Ignored, ::testing::ExitedWithCode(0), false}, // as nohup starts a program
        {SIGTERM, TBefore::OwnHandler, ::testing::ExitedWithCode(3), false},
    };
    for (const TCase& c : cases) {
        TTempFolder folder;
        folder.Write("listed", {1});
        folder.Write("unlisted", {2});
        EXPECT_EXIT(
            {
                SetDisposition(c.Signal, c.Before);
                InstallTemporaryFileCleanup();
                const TUniqueFd folderFd(::open(folder.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                { const TTemporaryFileRegistration finished(folderFd.Get(), "unlisted"); }
                const TTemporaryFileRegistration live(folderFd.Get(), "listed");
                ::raise(c.Signal);
                ::_exit(0);
            },
            c.Ends, "")
            << strsignal(c.Signal);
        EXPECT_EQ(fs::exists(folder / "listed"), !c.Removed) << strsignal(c.Signal);
        EXPECT_TRUE(fs::exists(folder / "unlisted")) << strsignal(c.Signal);
    }
}
