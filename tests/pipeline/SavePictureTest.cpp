/*
 * Runs pictures through loading, building and saving, then checks what is left on disk: the
 * written file, the source, the Trash and any stray files. Tests of the copy modes expect the
 * source untouched, while tests of replace mode look at permissions, the backup and a source that
 * changed after loading. Failures are provoked in the encoder and in the file writer, and must
 * leave the folder as it was. Each test works in temporary folders, and those that look at the
 * Trash set up a TTrashHome before saving.
 */
#include "ErrorText.h"
#include "PictureFixtures.h"
#include "TrashHome.h"
#include "pipeline/PictureJob.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/output/SafeFileWriter.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumora;
using namespace lumora::test;
namespace fs = std::filesystem;

namespace {

// Names are relative to the folder and include subfolders as entries of their own. They are sorted
// because directory iteration has no fixed order, and the tests compare whole lists.
std::vector<std::string> FolderContents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Looks only at the start marker FF D8, so it tells the format and not whether the picture
// decodes.
bool IsJpeg(const std::vector<uint8_t>& bytes) {
    return bytes.size() > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// The whole chain as lumora-batch and the window's batch run it.
std::string LoadBuildSave(const std::string& path, const TJobOptions& values) {
    // The same fixed options serve both building and saving. No file stamp is passed on, so tests
    // about a source that changes after loading call the steps themselves.
    const TFixedJobOptions options(values);
    return SavePicture(path, BuildDstPicture(LoadSourcePicture(path, {}), options, {}), options).Destination;
}

} // namespace

TEST(SavePicture, DefaultOptionsWriteACopyBesideTheSourceAndLeaveTheSourceAlone) {
    TTempFolder folder;
    const auto png = EncodeWithQt(QImage(6, 4, QImage::Format_RGB32), "png");
    const std::string source = folder.Write("IMG_0012.PNG", png);

    // The copy takes the source's name without its extension, adds the suffix and ends in .jpg,
    // whatever the case of the old extension.
    EXPECT_EQ(LoadBuildSave(source, {}), folder / "IMG_0012-lumora.jpg");
    EXPECT_EQ(ReadAll(source), png);
    EXPECT_TRUE(IsJpeg(ReadAll(folder / "IMG_0012-lumora.jpg")));
    EXPECT_EQ(FolderContents(folder.Path()),
              (std::vector<std::string>{"IMG_0012-lumora.jpg", "IMG_0012.PNG"}));
}

TEST(SavePicture, SubfolderIsCreated) {
    TTempFolder folder;
    const std::string source =
        folder.Write("scan.bmp", EncodeWithQt(QImage(3, 3, QImage::Format_RGB32), "bmp"));
    TJobOptions options;
    // In a subfolder the copy keeps the plain name: scan.bmp becomes web/scan.jpg, without the
    // suffix.
    options.Naming = TCopyNaming::Subfolder;
    options.PlaceFolderName = "web";
    EXPECT_EQ(LoadBuildSave(source, options), folder / "web/scan.jpg");
    EXPECT_TRUE(IsJpeg(ReadAll(folder / "web/scan.jpg")));
}

// Replacing puts the original into the Trash unless the options keep no backup; a copy never goes there.
TEST(SavePicture, ReplaceModeKeepsTheNameAndThePermissionsAndTrashesTheOriginalWhenAsked) {
    const std::vector<uint8_t> png = EncodeWithQt(QImage(5, 5, QImage::Format_RGB32), "png");
    for (const bool trash : {true, false}) {
        SCOPED_TRACE(trash ? "with the Trash" : "without a backup");
        const TTrashHome home;
        TTempFolder folder;
        // 0640 differs from the 0644 a new file usually gets, so the mode check below shows that
        // the permissions were carried over to the replacement.
        const std::string source = folder.Write("photo.png", png);
        ::chmod(source.c_str(), 0640);
        TJobOptions values;
        values.Output = TOutputMode::ReplaceOriginal;
        values.TrashOriginals = trash;
        const TFixedJobOptions options(values);
        const TSavedPicture saved =
            SavePicture(source, BuildDstPicture(LoadSourcePicture(source, {}), options, {}), options);

        EXPECT_EQ(saved.Destination, source);
        EXPECT_EQ(saved.Trashed, trash ? home.Files() + "/photo.png" : "");
        EXPECT_TRUE(IsJpeg(ReadAll(source)));
        struct stat info {};
        ASSERT_EQ(::stat(source.c_str(), &info), 0);
        // The mask leaves the permission bits and removes the file type that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        // The name stays photo.png although the content is now JPEG, and no temporary file remains
        // beside it.
        EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"photo.png"});
        if (trash) {
            EXPECT_EQ(ReadAll(saved.Trashed), png);
        }
        EXPECT_EQ(fs::exists(home.Trash()), trash);
    }

    // Both saves write photo-lumora.jpg, so the second overwrites an existing file. That file is
    // an earlier copy and not an original, so no Trash folder may appear.
    const TTrashHome home;
    TTempFolder folder;
    const std::string source = folder.Write("photo.png", png);
    LoadBuildSave(source, {});
    LoadBuildSave(source, {}); // the second copy replaces the first
    EXPECT_FALSE(fs::exists(home.Trash()));
}

// In replace mode a source that another program replaced after it was read is kept, and the save fails; a
// copy is still written. TIFF is read by libtiff rather than from bytes read here, so it is a case too.
TEST(SavePicture, ReplaceModeWritesOnlyOverTheSourceAsItWasRead) {
    const QImage image(5, 5, QImage::Format_RGB32);
    TJobOptions replace;
    replace.Output = TOutputMode::ReplaceOriginal;
    const TFixedJobOptions replaceOptions(replace), copyOptions({});
    for (const char* format : {"png", "tif"}) {
        for (const bool replacedMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(format) + (replacedMeanwhile ? ", replaced meanwhile" : ", unchanged"));
            const TTrashHome home;
            TTempFolder folder;
            const std::string source =
                folder.Write(std::string("photo.") + format, EncodeWithQt(image, format));
            TFileStamp read;
            // Loading fills the stamp, and the saves below get it back to tell whether the source
            // is still the file that was read.
            const TBitmap32 picture = LoadSourcePicture(source, {}, &read);
            const std::vector<uint8_t> newer = EncodeWithQt(image.scaled(7, 7), format);
            // Renaming puts a different file under the same path, as a program that saves through
            // a temporary file does. The 7 x 7 picture makes the newer bytes differ from the 5 x 5
            // ones.
            if (replacedMeanwhile) fs::rename(folder.Write("newer", newer), source);

            // The copy is saved first because it leaves the source alone; the replace step
            // afterwards still meets the file in the state this round prepared.
            EXPECT_EQ(SavePicture(source, picture, copyOptions, &read).Destination,
                      folder / "photo-lumora.jpg");
            if (replacedMeanwhile) {
                EXPECT_THROW(SavePicture(source, picture, replaceOptions, &read), ELumoraError);
                EXPECT_EQ(ReadAll(source), newer);
                EXPECT_FALSE(fs::exists(home.Trash())) << "the newer file is not trashed either";
            } else {
                EXPECT_EQ(SavePicture(source, picture, replaceOptions, &read).Destination, source);
                EXPECT_TRUE(IsJpeg(ReadAll(source)));
            }
        }
    }
}

TEST(SavePicture, AFailedSaveLeavesTheOriginalWholeAndNoStrayFile) {
    const TTrashHome home;
    TTempFolder folder;
    // These bytes are not a picture. That does not matter here, as the pictures are handed
    // straight to SavePicture and the source is never loaded.
    const std::vector<uint8_t> original{1, 2, 3, 4, 5};
    const std::string source = folder.Write("wide.png", original);
    TJobOptions replace;
    replace.Output = TOutputMode::ReplaceOriginal;
    // With resizing on, a shrunk picture could fit into a JPEG and the expected failure would not
    // happen.
    replace.Resize = false;
    const TFixedJobOptions options(replace);

    TBitmap32 tooWide; // JPEG cannot hold it: encoding fails after the picture was built
    // JPEG stores width and height in 16 bits, so 65535 is the largest it can declare.
    tooWide.SetSize(70000, 1);
    EXPECT_THROW(SavePicture(source, tooWide, options), ELumoraError);
    // An empty picture has to fail in the same way, before anything happens to the original.
    EXPECT_THROW(SavePicture(source, TBitmap32(), options), ELumoraError);
    EXPECT_EQ(ReadAll(source), original);
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"wide.png"});
    EXPECT_FALSE(fs::exists(home.Trash()));
}

TEST(SavePicture, AnEmptyPathWritesNothing) {
    TTempFolder folder;
    const TFixedJobOptions options({});
    // An empty path is not an error: the call returns an empty destination instead of throwing.
    EXPECT_EQ(SavePicture("", GradientPicture(2, 2), options).Destination, "");
    EXPECT_TRUE(FolderContents(folder.Path()).empty());
}

TEST(SafeFileWriter, FolderThatCannotBeWrittenFailsAndLeavesNothing) {
    TTempFolder folder;
    const std::vector<uint8_t> bytes{9, 9, 9};
    // A file where the folder should be: the message names the folder that could not be made.
    folder.Write("blocker", {1});
    // Because blocker is a plain file, the system refuses to make sub inside it with "Not a
    // directory". The message is expected to name both the folder and the file it was needed for.
    const std::string blocked = folder / "blocker/sub/out.jpg";
    EXPECT_EQ(test::ErrorText([&] { CreateFolderOf(blocked); }), "Cannot create the folder '" +
                                                                     folder / "blocker/sub" + "' for '" +
                                                                     blocked + "': Not a directory");
    EXPECT_THROW(WriteFileReplacing(blocked, bytes), ELumoraError);

    // A destination that is a folder is not replaced, and the temporary file is gone.
    fs::create_directory(folder / "taken.jpg");
    EXPECT_THROW(WriteFileReplacing(folder / "taken.jpg", bytes), ELumoraError);
    EXPECT_EQ(FolderContents(folder.Path()), (std::vector<std::string>{"blocker", "taken.jpg"}));

    if (::geteuid() != 0) { // permissions do not stop root
        fs::create_directory(folder / "readonly");
        // Read and execute still let the folder be listed and entered, but no file can be created
        // in it.
        fs::permissions(folder / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
        try {
            WriteFileReplacing(folder / "readonly/out.jpg", bytes);
            // Reached only when the write went through; without it, a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ELumoraError& error) {
            EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos) << error.what();
        }
        // Write permission is given back before the check so that the temporary folder can be
        // cleared even if a file was left inside.
        fs::permissions(folder / "readonly", fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(folder / "readonly"));
    }
}

// A picture given away is changed in place instead of copied; the file written must be the same, for each
// mix of the steps that change pixels (900 pixels wide, the picture is shrunk when Resize is on).
TEST(SavePicture, APictureGivenAwayIsWrittenAsOneLent) {
    TTempFolder folder;
    const std::string source =
        folder.Write("photo.png", EncodeWithQt(QImage(5, 5, QImage::Format_RGB32), "png"));
    const TBitmap32 picture = GradientPicture(900, 30);
    // Each number is a set of three bits: 5, for example, turns on Resize (1) and Watermark (4)
    // and leaves Sharpen (2) off.
    for (const int steps : {0, 1, 2, 3, 4, 5, 6, 7}) {
        TJobOptions values;
        values.Resize = steps & 1;
        values.Sharpen = steps & 2;
        values.Watermark = steps & 4;
        const TFixedJobOptions options(values);
        const std::string lent = folder / "lent.jpg", given = folder / "given.jpg";
        SavePicture(source, picture, options, lent, nullptr);
        // The temporary is a full copy, so changing it in place leaves the const picture intact
        // for the next round. The explicit destinations keep the two results apart, and each round
        // overwrites both.
        SavePicture(source, TBitmap32(picture), options, given, nullptr);
        EXPECT_EQ(ReadAll(lent), ReadAll(given)) << "resize, sharpen, watermark: " << steps;
    }
}
