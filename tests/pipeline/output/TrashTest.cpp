#include "pipeline/core/FileBytes.h"
#include "pipeline/core/UniqueFd.h"
#include "pipeline/output/SafeFileWriter.h"
#include "pipeline/output/TrashEntry.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/pipeline/TrashHome.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumora;
using namespace lumora::test;
namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kOriginal{'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'};
const std::vector<uint8_t> kResult{'r', 'e', 's', 'u', 'l', 't'};

std::string TextOf(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

// The info file's lines, the deletion date checked for its form and then left out.
std::string InfoWithoutDate(const std::string& path) {
    const std::string text = TextOf(path);
    static const std::regex date("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
    EXPECT_TRUE(std::regex_search(text, date)) << text;
    return std::regex_replace(text, date, "");
}

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

void PutFileAt(const std::string& path) {
    std::ofstream(path) << 'x';
}

// Replaces the file at path as a confirmed replace does: only the version read, the original to the Trash.
std::string ReplaceWithTrash(const std::string& path) {
    TFileStamp read;
    ReadFileBytes(path, &read);
    return WriteFileReplacing(path, kResult, &read, TReplacedFile::Trashed);
}

} // namespace

// The original lies whole in the home trash under its own name, found again by its percent-encoded path, and
// the result takes its place; it is the same file, linked, not a copy.
TEST(Trash, AReplacedOriginalLiesWholeInTheHomeTrash) {
    const TTrashHome home;
    TTempFolder folder;
    const std::string photo = folder.Write("my photo 100%é.jpg", kOriginal);
    const ino_t inode = StatusOf(photo).st_ino;

    EXPECT_EQ(ReplaceWithTrash(photo), home.Files() + "/my photo 100%é.jpg");
    EXPECT_EQ(ReadAll(photo), kResult);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"my photo 100%é.jpg"});
    EXPECT_EQ(ReadAll(home.Files() + "/my photo 100%é.jpg"), kOriginal);
    EXPECT_EQ(StatusOf(home.Files() + "/my photo 100%é.jpg").st_ino, inode);
    EXPECT_EQ(InfoWithoutDate(home.Info() + "/my photo 100%é.jpg.trashinfo"),
              "[Trash Info]\nPath=" + folder.Path() + "/my%20photo%20100%25%C3%A9.jpg\n");
    for (const std::string& trashFolder : {home.Trash(), home.Files(), home.Info()})
        EXPECT_EQ(StatusOf(trashFolder).st_mode & 07777, 0700u) << trashFolder;
}

// A name the trash holds already, in files/ or in info/ alone, is left alone: the entry takes the next
// number for both of its files.
TEST(Trash, ANameTheTrashHoldsGetsTheNextNumber) {
    const TTrashHome home;
    TTempFolder folder;
    const std::string photo = folder / "photo.jpg";
    folder.Write("photo.jpg", kOriginal);
    EXPECT_EQ(ReplaceWithTrash(photo), home.Files() + "/photo.jpg");
    EXPECT_EQ(ReplaceWithTrash(photo), home.Files() + "/photo.2.jpg");
    TTempFolder stray;
    fs::copy_file(stray.Write("info", {'i'}), home.Info() + "/photo.3.jpg.trashinfo");
    fs::copy_file(stray.Write("file", {'f'}), home.Files() + "/photo.4.jpg");

    EXPECT_EQ(ReplaceWithTrash(photo), home.Files() + "/photo.5.jpg");
    EXPECT_EQ(NamesIn(home.Files()),
              (std::vector<std::string>{"photo.2.jpg", "photo.4.jpg", "photo.5.jpg", "photo.jpg"}));
    EXPECT_EQ(NamesIn(home.Info()),
              (std::vector<std::string>{"photo.2.jpg.trashinfo", "photo.3.jpg.trashinfo",
                                        "photo.5.jpg.trashinfo", "photo.jpg.trashinfo"}));
    EXPECT_EQ(ReadAll(home.Files() + "/photo.jpg"), kOriginal);
    EXPECT_EQ(ReadAll(home.Files() + "/photo.2.jpg"), kResult);
    EXPECT_EQ(TextOf(home.Info() + "/photo.3.jpg.trashinfo"), "i");
    EXPECT_EQ(ReadAll(home.Files() + "/photo.4.jpg"), std::vector<uint8_t>{'f'});
    EXPECT_EQ(InfoWithoutDate(home.Info() + "/photo.5.jpg.trashinfo"), "[Trash Info]\nPath=" + photo + "\n");
}

// Where no trash can take the original, the picture fails, the original stays byte for byte and nothing of
// the attempt is left, beside the original or in the trash.
TEST(Trash, AnOriginalNoTrashTakesIsKept) {
    struct TCase {
        const char* What;
        std::function<void(const TTrashHome&)> Block;
        std::string Refusal; // what follows "cannot use '<data home>/"
    };
    const TCase cases[] = {
        {"a file where the trash should be", [](const TTrashHome& home) { PutFileAt(home.Trash()); },
         "Trash': Not a directory"},
        {"a file where files/ should be",
         [](const TTrashHome& home) {
             fs::create_directory(home.Trash());
             PutFileAt(home.Files());
         },
         "Trash/files': Not a directory"},
        {"info/ a link to a folder elsewhere",
         [](const TTrashHome& home) {
             fs::create_directories(home.Files());
             fs::create_directory_symlink(home.DataHome(), home.Info());
         },
         "Trash/info': Not a directory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TTrashHome home;
        c.Block(home);
        TTempFolder folder;
        const std::string photo = folder.Write("photo.jpg", kOriginal);

        EXPECT_EQ(ErrorText([&] { ReplaceWithTrash(photo); }),
                  "Cannot put '" + photo + "' in the Trash: cannot use '" + home.DataHome() + "/" +
                      c.Refusal + "; the original was kept");
        EXPECT_EQ(ReadAll(photo), kOriginal);
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"photo.jpg"});
        if (fs::is_directory(home.Files())) {
            EXPECT_TRUE(fs::is_empty(home.Files()));
        }
    }

    if (::geteuid() != 0) { // permissions do not stop root
        const TTrashHome home;
        fs::permissions(home.DataHome(), fs::perms::owner_read | fs::perms::owner_exec);
        TTempFolder folder;
        const std::string photo = folder.Write("photo.jpg", kOriginal);
        EXPECT_EQ(ErrorText([&] { ReplaceWithTrash(photo); }),
                  "Cannot put '" + photo + "' in the Trash: cannot use '" + home.Trash() +
                      "': Permission denied; the original was kept");
        EXPECT_EQ(ReadAll(photo), kOriginal);
        fs::permissions(home.DataHome(), fs::perms::owner_all);
    }
}

TEST(Trash, WithoutABackupNoTrashIsMade) {
    const TTrashHome home;
    TTempFolder folder;
    const std::string photo = folder.Write("photo.jpg", kOriginal);
    TFileStamp read;
    ReadFileBytes(photo, &read);
    EXPECT_EQ(WriteFileReplacing(photo, kResult, &read, TReplacedFile::Dropped), "");
    EXPECT_EQ(ReadAll(photo), kResult);
    EXPECT_TRUE(fs::is_empty(home.DataHome()));
}

namespace {

int RefuseAsFat(int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
}

int RefuseAsAnotherFileSystem(int, const char*, int, const char*, int) {
    errno = EXDEV;
    return -1;
}

} // namespace

// Where the trash cannot link the file, it holds a synced copy with the original's mode and times. Until
// kept, the entry is taken out again with the object, as when the rename over the original fails.
TEST(Trash, AnEntryIsALinkOrACopyAndGoesAgainUnlessKept) {
    struct TCase {
        const char* What;
        TLinkAt LinkAt;
        bool Linked;
    };
    const TCase cases[] = {
        {"linked", ::linkat, true},
        {"copied where the file system has no links", RefuseAsFat, false},
        {"copied where the trash is on another file system", RefuseAsAnotherFileSystem, false},
    };
    for (const TCase& c : cases) {
        for (const bool kept : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (kept ? ", kept" : ", given up"));
            const TTrashHome home;
            TTempFolder folder;
            const std::string photo = folder.Write("photo.jpg", kOriginal);
            ::chmod(photo.c_str(), 0604);
            const struct timespec times[2] = {{1500000000, 0}, {1600000000, 500}};
            ::utimensat(AT_FDCWD, photo.c_str(), times, 0);
            const TUniqueFd folderFd(::open(folder.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            {
                TTrashEntry entry(folderFd.Get(), "photo.jpg", photo, c.LinkAt);
                EXPECT_EQ(entry.Path(), home.Files() + "/photo.jpg");
                const struct stat original = StatusOf(photo), trashed = StatusOf(entry.Path());
                EXPECT_EQ(trashed.st_ino == original.st_ino, c.Linked);
                EXPECT_EQ(trashed.st_mode, original.st_mode);
                EXPECT_EQ(trashed.st_mtim.tv_sec, 1600000000);
                EXPECT_EQ(trashed.st_mtim.tv_nsec, 500);
                EXPECT_EQ(ReadAll(entry.Path()), kOriginal);
                EXPECT_EQ(InfoWithoutDate(home.Info() + "/photo.jpg.trashinfo"),
                          "[Trash Info]\nPath=" + photo + "\n");
                EXPECT_TRUE(entry.Unlist());
                if (kept) entry.Keep();
            }
            EXPECT_EQ(NamesIn(home.Files()),
                      kept ? std::vector<std::string>{"photo.jpg"} : std::vector<std::string>{});
            EXPECT_EQ(NamesIn(home.Info()),
                      kept ? std::vector<std::string>{"photo.jpg.trashinfo"} : std::vector<std::string>{});
            EXPECT_EQ(ReadAll(photo), kOriginal);
        }
    }
}

namespace {

// What a replace on a second file system left, as seen from inside the child that mounted it.
struct TVolumeReplace {
    std::string Trashed;
    std::string Info;    // the info file without its date
    bool Linked = false; // the trash holds the original's own inode
    bool ResultInPlace = false;
    bool OriginalInTrash = false;

    bool operator==(const TVolumeReplace&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TVolumeReplace& r) {
    return out << "{" << r.Trashed << ", " << r.Info << ", linked " << r.Linked << ", result in place "
               << r.ResultInPlace << ", original in the trash " << r.OriginalInTrash << "}";
}

// Replaces volume/pics/photo.jpg with the Trash, in a child with a mount namespace of its own in which a
// tmpfs on volume is a second file system that vanishes with the child; prepare sets the volume up first.
// Nothing when this system does not let the test mount one.
std::optional<TVolumeReplace> ReplaceOnASecondFileSystem(const std::string& volume,
                                                         const std::function<void()>& prepare) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const TUniqueFd reading(pipeFds[0]), writing(pipeFds[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("lumora-test", volume.c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(77);
        prepare();
        fs::create_directory(volume + "/pics");
        const std::string photo = volume + "/pics/photo.jpg";
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char*>(kOriginal.data()), std::streamsize(kOriginal.size()));
        const ino_t inode = StatusOf(photo).st_ino;
        TVolumeReplace r;
        r.Trashed = ReplaceWithTrash(photo);
        r.Info =
            InfoWithoutDate(r.Trashed.substr(0, r.Trashed.rfind("/files/")) + "/info/photo.jpg.trashinfo");
        r.Linked = StatusOf(r.Trashed).st_ino == inode;
        r.ResultInPlace = ReadAll(photo) == kResult;
        r.OriginalInTrash = ReadAll(r.Trashed) == kOriginal;
        const std::string message = r.Trashed + '\0' + r.Info + '\0' + char('0' + r.Linked) +
                                    char('0' + r.ResultInPlace) + char('0' + r.OriginalInTrash);
        const bool sent = ::write(writing.Get(), message.data(), message.size()) == ssize_t(message.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(writing.Get());
    std::string message;
    char buffer[4096];
    for (ssize_t got; (got = ::read(reading.Get(), buffer, sizeof buffer)) > 0;)
        message.append(buffer, size_t(got));
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    const size_t first = message.find('\0'), second = message.find('\0', first + 1);
    if (second == std::string::npos || message.size() != second + 4)
        return TVolumeReplace{message, "(the child's message was cut short)", false, false, false};
    return TVolumeReplace{message.substr(0, first), message.substr(first + 1, second - first - 1),
                          message[second + 1] == '1', message[second + 2] == '1', message[second + 3] == '1'};
}

} // namespace

// On a file system other than the home trash's, the original goes to the volume's own trash, which names
// its path from the top of the volume: .Trash/UID where the volume's owner made .Trash with the sticky bit,
// .Trash-UID otherwise, and the home trash, with a copy, where the volume takes none.
TEST(Trash, OnAnotherFileSystemTheVolumesOwnTrashTakesTheOriginal) {
    const TTrashHome home;
    const std::string uid = std::to_string(::geteuid());
    const std::string info = "[Trash Info]\nPath=pics/photo.jpg\n";
    struct TCase {
        const char* What;
        std::function<void(const std::string& volume)> Prepare;
        std::string Trash; // relative to the volume, or absolute
        std::string Info;
        bool Linked;
    };
    const TCase cases[] = {
        {"no trash yet", [](const std::string&) {}, ".Trash-" + uid, info, true},
        {"a shared .Trash with the sticky bit",
         [](const std::string& volume) {
             fs::create_directory(volume + "/.Trash");
             ::chmod((volume + "/.Trash").c_str(), 01777);
         },
         ".Trash/" + uid, info, true},
        {"a shared .Trash without the sticky bit",
         [](const std::string& volume) {
             fs::create_directory(volume + "/.Trash");
             ::chmod((volume + "/.Trash").c_str(), 0777);
         },
         ".Trash-" + uid, info, true},
        {"a file where .Trash-UID would be",
         [uid](const std::string& volume) { PutFileAt(volume + "/.Trash-" + uid); }, home.Trash(), "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder folder;
        const std::string volume = folder / "volume";
        fs::create_directory(volume);
        const std::optional<TVolumeReplace> replaced =
            ReplaceOnASecondFileSystem(volume, [&] { c.Prepare(volume); });
        if (!replaced) GTEST_SKIP() << "this system does not let the test mount a file system of its own";
        const std::string trash = c.Trash.starts_with('/') ? c.Trash : volume + "/" + c.Trash;
        const std::string expectedInfo =
            c.Info.empty() ? "[Trash Info]\nPath=" + volume + "/pics/photo.jpg\n" : c.Info;
        EXPECT_EQ(*replaced,
                  (TVolumeReplace{trash + "/files/photo.jpg", expectedInfo, c.Linked, true, true}));
    }
}
