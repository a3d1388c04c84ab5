#include "pipeline/output/LeftoverTemporaryFiles.h"

#include "pipeline/core/UniqueFd.h"
#include "pipeline/output/SafeFileWriter.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumora;
using namespace lumora::test;
namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kBytes{'b', 'y', 't', 'e', 's'};

TUniqueFd OpenFolder(const std::string& folder) {
    return TUniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

TUniqueFd HeldOpen(const std::string& path) {
    TUniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(::flock(file.Get(), LOCK_EX | LOCK_NB), 0) << path;
    return file;
}

// A process that holds the file until the object goes.
class THoldingProcess {
  public:
    explicit THoldingProcess(const std::string& path) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const TUniqueFd reading(fds[0]);
        FRelease.Reset(fds[1]);
        FPid = ::fork();
        if (FPid == 0) {
            FRelease.Reset(); // or the child would wait for itself
            const TUniqueFd held = HeldOpen(path);
            char byte = 0;
            while (::read(reading.Get(), &byte, 1) < 0 && errno == EINTR) { // until the parent closes its end
            }
            ::_exit(0);
        }
    }
    ~THoldingProcess() {
        FRelease.Reset();
        if (FPid > 0) ::waitpid(FPid, nullptr, 0);
    }
    THoldingProcess(const THoldingProcess&) = delete;
    THoldingProcess& operator=(const THoldingProcess&) = delete;

    // Whether the child holds it yet: a hold of our own is refused while it does.
    static bool Held(const std::string& path) {
        const TUniqueFd probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        return ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0;
    }

  private:
    pid_t FPid = -1;
    TUniqueFd FRelease;
};

} // namespace

TEST(LeftoverTemporaryFiles, OnlyNamesOfOurPatternAreOurs) {
    for (int i = 0; i < 20; ++i) {
        const std::string name = TemporaryNameFor("IMG_0001.jpg");
        EXPECT_TRUE(name.starts_with(".IMG_0001.jpg.lumora-")) << name;
        EXPECT_TRUE(IsTemporaryName(name)) << name;
    }
    const std::string longest = TemporaryNameFor(std::string(NAME_MAX, 'a'));
    EXPECT_EQ(longest.size(), size_t(NAME_MAX));
    EXPECT_TRUE(IsTemporaryName(longest));
    for (const char* name :
         {".photo.jpg.lumora-ABCDE", ".photo.jpg.lumora-ABCDEFG", "photo.jpg.lumora-ABCDEF",
          ".photo.jpg.lumora-AB_DEF", ".photo.jpg.lumora-AB.DEF", ".photo.jpg-lumora-ABCDEF",
          ".lumora-ABCDEF", "..lumora-ABCDEF", ".photo.jpg.LUMORA-ABCDEF", "photo.jpg"})
        EXPECT_FALSE(IsTemporaryName(name)) << name;
}

// A file of ours that nobody holds is removed by the first write into its folder; one that a live writer
// holds, in this process or another, stays, and so does everything that is not exactly ours.
TEST(LeftoverTemporaryFiles, TheFirstWriteIntoAFolderRemovesOnlyOursThatNobodyHolds) {
    TTempFolder folder;
    const std::string stale = folder.Write(".a.jpg.lumora-Abc123", kBytes);
    const std::string heldHere = folder.Write(".b.jpg.lumora-Abc123", kBytes);
    const std::string heldElsewhere = folder.Write(".c.jpg.lumora-Abc123", kBytes);
    const std::vector<std::string> notOurs{".d.jpg.lumora-Abc12",  ".d.jpg.lumora-Abc1234",
                                           "d.jpg.lumora-Abc123",  ".d.jpg.lumora-Abc_23",
                                           ".d.jpg-lumora-Abc123", "d.jpg"};
    for (const std::string& name : notOurs)
        folder.Write(name, kBytes);
    fs::create_directory(folder / ".e.jpg.lumora-Abc123");
    fs::create_symlink("d.jpg", folder / ".f.jpg.lumora-Abc123");
    ASSERT_EQ(::mkfifo((folder / ".g.jpg.lumora-Abc123").c_str(), 0600), 0);

    const TUniqueFd held = HeldOpen(heldHere);
    const THoldingProcess holder(heldElsewhere);
    for (int tries = 0; tries < 1000 && !THoldingProcess::Held(heldElsewhere); ++tries)
        ::usleep(2000);
    ASSERT_TRUE(THoldingProcess::Held(heldElsewhere));

    const auto before = NamesIn(folder.Path());
    WriteFileReplacing(folder / "new.jpg", kBytes);
    auto expected = before;
    expected.insert(std::upper_bound(expected.begin(), expected.end(), "new.jpg"), "new.jpg");
    expected.erase(std::find(expected.begin(), expected.end(), ".a.jpg.lumora-Abc123"));
    EXPECT_EQ(NamesIn(folder.Path()), expected);
    EXPECT_EQ(ReadAll(folder / "d.jpg"), kBytes) << "the link's file is untouched";

    // Each folder is looked at once in a process: a later leftover waits for the next run.
    folder.Write(".h.jpg.lumora-Abc123", kBytes);
    WriteFileReplacing(folder / "new.jpg", kBytes);
    EXPECT_TRUE(fs::exists(folder / ".h.jpg.lumora-Abc123"));
}

// A writer whose file got its name at creation holds it only if no cleanup reached it first.
TEST(LeftoverTemporaryFiles, AWriterHoldsItsNamedFileOnlyWhileTheNameLeadsToIt) {
    TTempFolder folder;
    const TUniqueFd folderFd = OpenFolder(folder.Path());
    const auto create = [&](const std::string& name) {
        return TUniqueFd(
            ::openat(folderFd.Get(), name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    };

    const TUniqueFd mine = create(".a.jpg.lumora-Abc123");
    EXPECT_TRUE(HoldNamedFile(mine.Get(), folderFd.Get(), ".a.jpg.lumora-Abc123"));
    TUniqueFd other(::openat(folderFd.Get(), ".a.jpg.lumora-Abc123", O_RDONLY | O_CLOEXEC));
    EXPECT_NE(::flock(other.Get(), LOCK_EX | LOCK_NB), 0) << "a cleanup cannot take a held file";

    const TUniqueFd taken = create(".b.jpg.lumora-Abc123");
    const TUniqueFd cleanup = HeldOpen(folder / ".b.jpg.lumora-Abc123");
    EXPECT_FALSE(HoldNamedFile(taken.Get(), folderFd.Get(), ".b.jpg.lumora-Abc123")) << "held by a cleanup";

    const TUniqueFd removed = create(".c.jpg.lumora-Abc123");
    fs::remove(folder / ".c.jpg.lumora-Abc123");
    EXPECT_FALSE(HoldNamedFile(removed.Get(), folderFd.Get(), ".c.jpg.lumora-Abc123")) << "removed by one";
}
