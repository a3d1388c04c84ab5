#include "session/PathListFile.h"

#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace lumora;
using namespace lumora::test;

TEST(FileList, SplitsAtTheSeparatorAndKeepsEveryByte) {
    using TNames = std::vector<std::string>;
    const struct {
        std::string List;
        char Separator;
        TNames Names;
    } cases[] = {
        {"", '\n', {}},
        {"a.jpg\nb c.png\n", '\n', {"a.jpg", "b c.png"}},
        {"a.jpg\nlast.png", '\n', {"a.jpg", "last.png"}},
        {"\n\na.jpg\n\n", '\n', {"a.jpg"}},
        {" lead.jpg\ncr.jpg\r\n", '\n', {" lead.jpg", "cr.jpg"}},
        {"a.jpg\r\n\r\nb.jpg\r", '\n', {"a.jpg", "b.jpg"}}, // a list from Windows, its last line cut short
        {"two\r\r\nmid\rdle.jpg\n", '\n', {"two\r", "mid\rdle.jpg"}}, // only the CR of a CR LF goes
        {std::string("cr.jpg\r\0", 8), '\0', {"cr.jpg\r"}},
        {"\xE9t\xE9.jpg\n", '\n', {"\xE9t\xE9.jpg"}},
        {std::string("line\nbreak.jpg\0b.png\0", 20), '\0', {"line\nbreak.jpg", "b.png"}},
        {std::string("\0\0a\0", 4), '\0', {"a"}},
    };
    for (const auto& [list, separator, names] : cases)
        EXPECT_EQ(SplitFileList(list, separator), names) << list;
}

// Names that end with NUL read as lines: one long garbled name, or a NUL inside a name that cannot exist.
TEST(FileList, ALineHoldingANulIsRefusedWithItsNumber) {
    const std::pair<std::string, const char*> cases[] = {
        {std::string("a.jpg\0b.jpg\0", 12), "line 1 holds a NUL byte"},
        {std::string("a.jpg\r\n\nb\0.jpg\n", 15), "line 3 holds a NUL byte"},
    };
    for (const auto& [list, message] : cases) {
        try {
            SplitFileList(list, '\n');
            ADD_FAILURE() << message;
        } catch (const ENulInListLine& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(FileList, ReadsAPipeToItsEndAndRefusesAFolder) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string list(200000, 'x'); // more than a pipe holds at once
    std::thread writer([&] {
        EXPECT_EQ(::write(ends[1], list.data(), list.size()), ssize_t(list.size()));
        ::close(ends[1]);
    });
    EXPECT_EQ(ReadFileList(ends[0], '\n'), std::vector<std::string>{list});
    writer.join();
    ::close(ends[0]);

    TTempFolder folder;
    const int fd = ::open(folder.Path().c_str(), O_RDONLY);
    EXPECT_THROW(ReadFileList(fd, '\n'), std::system_error);
    ::close(fd);
}
