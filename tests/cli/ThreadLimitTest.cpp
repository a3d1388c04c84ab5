#include "tests/support/TempFolder.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumora::test;
namespace fs = std::filesystem;

// Where the system allows no more threads (a low process limit, as "ulimit -u" sets), lumora-batch runs
// its jobs and row work on the threads it has and writes every picture. The limit counts all processes of
// a user, and binds root only as another user, so the child becomes "nobody" when the test runs as root.
TEST(LumoraBatch, WithNoThreadsToSpareEveryPictureIsStillWritten) {
    TTempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    std::vector<std::string> arguments{LUMORA_BATCH_EXE, "--jobs", "8"};
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage image(700, 600, QImage::Format_RGB32); // large enough for its rows to be split over threads
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(folder / name), "png"));
        arguments.push_back(folder / name);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    constexpr int kCannotStart = 120; // the child could not become the limited lumora-batch
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(kCannotStart);
        const rlimit oneProcess{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &oneProcess) != 0) ::_exit(kCannotStart);
        ::execv(argv[0], argv.data());
        ::_exit(kCannotStart);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // As "nobody" the program may be out of reach, for example in a checkout under a private home folder.
    if (WEXITSTATUS(status) == kCannotStart)
        GTEST_SKIP() << "lumora-batch cannot be started as another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* name : {"a-lumora.jpg", "b-lumora.jpg", "c-lumora.jpg"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
}
