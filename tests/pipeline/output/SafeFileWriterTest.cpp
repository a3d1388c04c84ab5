/*
 * Checks on real folders what WriteFileReplacing leaves at the path and beside it. The first test
 * takes a TFileStamp from ReadFileBytes, lets something change the file and hands the stamp to the
 * write, which must refuse once the file is no longer the one read. The other two write without a
 * stamp and look at permission bits and at a bare file name. Each test also lists the folder, so a
 * temporary file left behind fails it.
 */
#include "pipeline/output/SafeFileWriter.h"

#include "pipeline/core/FileBytes.h"
#include "pipeline/core/LumoraError.h"
#include "tests/pipeline/ErrorText.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace lumora;
using namespace lumora::test;
namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // st_mode carries the file type too; the mask leaves the permission, set-id and sticky bits,
    // so a regular file's 0100604 becomes 0604.
    return status.st_mode & 07777;
}

const std::vector<uint8_t> kOld{'o', 'l', 'd', ' ', 'p', 'h', 'o', 't', 'o'};
const std::vector<uint8_t> kResult{'r', 'e', 's', 'u', 'l', 't'};

} // namespace

// Another program changes the original between its read and the replace: what it left is kept as it is.
TEST(SafeFileWriter, ReplaceWritesOnlyOverTheVersionThatWasRead) {
    using TBytes = std::vector<uint8_t>;
    // Each change returns what it left at the path; nothing when it left no file.
    using TChange = std::function<std::optional<TBytes>(const TTempFolder&, const std::string&)>;
    struct TCase {
        const char* What;
        TChange Change;
    };
    const TCase changes[] = {
        {"replaced by another file of the same size",
         [](const TTempFolder& folder, const std::string& path) {
             // Nine bytes, as many as kOld, so the size gives nothing away; the rename puts a
             // different file at the path.
             const TBytes newer{'n', 'e', 'w', 'e', 'r', ' ', 'o', 'n', 'e'};
             fs::rename(folder.Write("other", newer), path);
             return std::optional(newer);
         }},
        {"rewritten in place with another size",
         [](const TTempFolder&, const std::string& path) {
             const TBytes longer{'l', 'o', 'n', 'g', 'e', 'r', ' ', 'o', 'n', 'e', '!'};
             // Truncating keeps the same inode and the size goes from 9 to 11. The unnamed stream
             // closes at the end of the statement, so the bytes are written before the lambda
             // returns.
             std::ofstream(path, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(longer.data()), std::streamsize(longer.size()));
             return std::optional(longer);
         }},
        {"only its modification time set back",
         [](const TTempFolder&, const std::string& path) {
             // UTIME_OMIT leaves the access time alone. Bytes, size and inode stay as they were,
             // so only the timestamps can betray this change.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
             return std::optional(kOld);
         }},
        {"removed",
         [](const TTempFolder&, const std::string& path) {
             fs::remove(path);
             return std::optional<TBytes>();
         }},
    };
    for (const TCase& c : changes) {
        TTempFolder folder;
        const std::string path = folder.Write("photo.jpg", kOld);
        TFileStamp read;
        const TFileBytes bytes = ReadFileBytes(path, &read);
        ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kOld);
        const std::optional<TBytes> left = c.Change(folder, path);

        EXPECT_EQ(ErrorText([&] { WriteFileReplacing(path, kResult, &read); }),
                  "'" + path +
                      "' was changed by another program while it was processed; the newer file was kept and "
                      "nothing was written")
            << c.What;
        EXPECT_EQ(fs::exists(path), left.has_value()) << c.What;
        // With no file left, both sides become an empty vector and the missing path is not read.
        EXPECT_EQ(left ? ReadAll(path) : TBytes(), left.value_or(TBytes())) << c.What;
        EXPECT_EQ(NamesIn(folder.Path()),
                  left ? std::vector<std::string>{"photo.jpg"} : std::vector<std::string>{})
            << c.What << ": nothing else is left in the folder";
    }

    // The same calls with no change in between: a writer that refused every stamp would pass the
    // loop above but fail here.
    TTempFolder folder;
    const std::string path = folder.Write("photo.jpg", kOld);
    TFileStamp read;
    ReadFileBytes(path, &read);
    WriteFileReplacing(path, kResult, &read);
    EXPECT_EQ(ReadAll(path), kResult) << "the unchanged original is replaced";
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"photo.jpg"});
}

TEST(SafeFileWriter, KeepsTheReplacedFilesPermissionsAndGivesANewFileTheUsualOnes) {
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    TTempFolder folder;
    // Under a umask of 022 a new file gets 0644, so 0604 shows that the mode came from the
    // replaced file.
    const std::string kept = folder.Write("kept.jpg", kOld);
    ::chmod(kept.c_str(), 0604);
    const std::string locked = folder.Write("locked.jpg", kOld);
    ::chmod(locked.c_str(), 0400);

    WriteFileReplacing(kept, kResult);
    WriteFileReplacing(locked, kResult);
    WriteFileReplacing(folder / "new.jpg", kResult);
    EXPECT_EQ(ModeOf(kept), 0604u);
    EXPECT_EQ(ModeOf(locked), 0400u) << "a file we may not write to is replaced, as the folder allows it";
    EXPECT_EQ(ModeOf(folder / "new.jpg"), 0666u & ~mask);
    for (const std::string& path : {kept, locked, folder / "new.jpg"})
        EXPECT_EQ(ReadAll(path), kResult) << path;
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"kept.jpg", "locked.jpg", "new.jpg"}));
}

// A path without a folder part is written in the working folder.
TEST(SafeFileWriter, WritesABareFileNameInTheWorkingFolder) {
    TTempFolder folder;
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the temporary folder goes.
    fs::current_path(folder.Path());
    WriteFileReplacing("bare.jpg", kResult);
    fs::current_path(before);
    EXPECT_EQ(ReadAll(folder / "bare.jpg"), kResult);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"bare.jpg"});
}
