#include "session/FolderPictures.h"

#include "session/FileList.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>

using namespace lumora;
using namespace lumora::test;

namespace fs = std::filesystem;

namespace {

// A folder of pictures, and of what looks like them but is not, or is where a walk must not go.
class TPictureTree {
  public:
    TPictureTree() {
        for (const char* folder : {"sub/deep", "sub/web", "Zed", ".hidden", "web"})
            fs::create_directories(FRoot / folder);
        for (const char* file :
             {"b.JPG", "A.png", "c.heic", "notes.txt", "noext", "dot.", ".hid.jpg", "sub/d.png",
              "sub/deep/e.bmp", "sub/web/old.jpg", "Zed/f.tif", ".hidden/g.png", "web/h.png"})
            FRoot.Write(file, {'x'});
        fs::create_symlink("A.png", FRoot / "link.png");
        fs::create_symlink("missing.png", FRoot / "broken.png");
        fs::create_directory_symlink("sub", FRoot / "linked");
        fs::create_directory(FRoot / "folder.jpg");
    }

    std::string Path() const { return FRoot.Path(); }

    // The paths found, relative to the tree.
    std::vector<std::string> Found(const TFolderWalk& walk) const {
        std::vector<std::string> found;
        for (const std::string& path : PicturesInFolder(Path(), walk))
            found.push_back(fs::path(path).lexically_relative(Path()).string());
        return found;
    }

  private:
    TTempFolder FRoot;
};

} // namespace

// Files, and links to files, that a reader takes by their extension, sorted by name with case ignored; with
// subfolders, each folder's own pictures come before those of its subfolders, which are taken in the same
// order. Hidden entries, links to folders and the subfolders left out are not entered.
TEST(FolderPictures, TakesThePicturesOfTheFolderAndOfTheSubfoldersAsked) {
    using TNames = std::vector<std::string>;
    const TPictureTree tree;
    const TNames direct = {"A.png", "b.JPG", "c.heic", "link.png"};
    const std::pair<TFolderWalk, TNames> cases[] = {
        {{false, ""}, direct},
        {{false, "sub"}, direct},
        {{true, ""},
         {"A.png", "b.JPG", "c.heic", "link.png", "sub/d.png", "sub/deep/e.bmp", "sub/web/old.jpg",
          "web/h.png", "Zed/f.tif"}},
        {{true, "web"}, {"A.png", "b.JPG", "c.heic", "link.png", "sub/d.png", "sub/deep/e.bmp", "Zed/f.tif"}},
    };
    for (const auto& [walk, found] : cases)
        EXPECT_EQ(tree.Found(walk), found) << walk.Subfolders << " " << walk.LeftOutName;
}

// The files that are no pictures are told apart, by the same rule and in the same order; hidden files,
// broken links and folders are neither.
TEST(FolderPictures, TellsTheFilesThatAreNoPictures) {
    const TPictureTree tree;
    const TFolderFiles files = FilesInFolder(tree.Path());
    EXPECT_EQ(files.Pictures, PicturesInFolder(tree.Path()));
    EXPECT_EQ(files.NotPictures, (std::vector<std::string>{tree.Path() + "/dot.", tree.Path() + "/noext",
                                                           tree.Path() + "/notes.txt"}));
}

// A name keeps its bytes whatever their encoding, and sorts after the letters; a path ending in "/" gains no
// second one.
TEST(FolderPictures, NamesKeepTheirBytes) {
    TTempFolder folder;
    folder.Write("\xE9t\xE9.png", {'x'});
    folder.Write("z.png", {'x'});
    EXPECT_EQ(PicturesInFolder(folder.Path() + "/"),
              (std::vector<std::string>{folder / "z.png", folder / "\xE9t\xE9.png"}));
}

TEST(FolderPictures, AFolderThatCannotBeReadFailsWithItsName) {
    TTempFolder folder;
    fs::create_directories(folder / "a/closed");
    folder.Write("a/closed/p.png", {'x'});
    fs::permissions(folder / "a/closed", fs::perms::none);
    if (::access((folder / "a/closed").c_str(), R_OK) == 0)
        GTEST_SKIP() << "running as root: no folder is closed";
    const auto messageOf = [](const std::string& path, bool subfolders) {
        try {
            PicturesInFolder(path, {subfolders});
        } catch (const std::system_error& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(messageOf(folder / "a", false), "no failure");
    EXPECT_EQ(messageOf(folder / "a", true),
              "cannot read the folder '" + (folder / "a/closed") + "': Permission denied");
    EXPECT_EQ(messageOf(folder / "missing", false),
              "cannot read the folder '" + (folder / "missing") + "': No such file or directory");

    // The window's list takes nothing from it, and keeps why.
    TFileList list;
    list.ReplaceWithExistingFiles({QFile::decodeName(QByteArray::fromStdString(folder / "a/closed"))});
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.LeftOut().Unreadable,
              QStringList{QString::fromStdString(messageOf(folder / "a/closed", false))});
    fs::permissions(folder / "a/closed", fs::perms::owner_all); // so that the folder can be removed
}

// The window's list takes a folder by the same rule, and keeps what it left out and why: the names where
// nothing is, the files of its folders that no reader takes, and the folders that hold no files. A file
// named is kept whatever its kind: its load tells what it is.
TEST(FolderPictures, TheWindowsListTakesAFolderAlikeAndKeepsWhatItLeftOut) {
    const TPictureTree tree;
    const TTempFolder empty;
    const QString root = QFile::decodeName(QByteArray::fromStdString(tree.Path()));
    const QString emptyFolder = QFile::decodeName(QByteArray::fromStdString(empty.Path()));
    TFileList list;
    list.ReplaceWithExistingFiles({root + "/notes.txt", root, root + "/missing", emptyFolder, "/dev/null"});
    QStringList expected{root + "/notes.txt"};
    for (const std::string& picture : PicturesInFolder(tree.Path()))
        expected.append(QFile::decodeName(QByteArray::fromStdString(picture)));
    ASSERT_EQ(list.Count(), expected.size());
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i], expected[i]);

    const TLeftOut& leftOut = list.LeftOut();
    EXPECT_EQ(leftOut.Missing, QStringList{root + "/missing"});
    EXPECT_EQ(leftOut.NotPictures,
              (QStringList{root + "/dot.", root + "/noext", root + "/notes.txt", "/dev/null"}));
    EXPECT_EQ(leftOut.EmptyFolders, QStringList{emptyFolder});
    EXPECT_TRUE(leftOut.Unreadable.isEmpty());

    list.ReplaceWithExistingFiles({root + "/A.png"});
    EXPECT_TRUE(list.LeftOut().Empty()); // each new list tells only its own
}
