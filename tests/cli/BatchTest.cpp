/*
 * Runs the lumora-batch program as a process of its own on pictures in temporary folders, and
 * checks what a caller can see: exit status, standard output, standard error and the files left
 * behind. Most tests go through RunBatch, which hands back a TRun with ExitCode, Out and Err;
 * those that need a working folder, a shell, piped input or a terminal drive QProcess themselves.
 * Expected output is "source, tab, destination" for a written picture, with failures on standard
 * error. Status 1 stands for a batch in which some picture failed, 2 for a run refused before it
 * read any picture. Each test makes its own folder and builds expected paths from it, and within a
 * test later runs often rely on files or stored settings left by earlier ones.
 */
#include "platform/Registry.h"
#include "tests/cli/BatchRun.h"
#include "tests/support/CommandOutput.h"

#include <QColorSpace>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace lumora::test;

TEST(LumoraBatch, WritesEveryGoodPictureReportsTheBadOneAndFails) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");
    // Four bytes that are no JPEG, listed between two good pictures, so the run has to go on past
    // a failure to reach the last one.
    const std::string bad = folder.Write("b.jpg", {'n', 'o', 'p', 'e'});
    const std::string c = MakePng(folder, "c.PNG");

    const TRun run = RunBatch({Q(a), Q(bad), Q(c)});
    EXPECT_EQ(run.ExitCode, 1);
    // The whole text is compared, so the failed picture must leave no line here. The ending is
    // replaced whatever its case: c.PNG becomes c-lumora.jpg.
    EXPECT_EQ(run.Out,
              a + "\t" + (folder / "a-lumora.jpg") + "\n" + c + "\t" + (folder / "c-lumora.jpg") + "\n");
    EXPECT_NE(run.Err.find(bad + ": JPEG error"), std::string::npos) << run.Err;
    EXPECT_TRUE(IsJpegFile(folder / "a-lumora.jpg"));
    EXPECT_TRUE(IsJpegFile(folder / "c-lumora.jpg"));
    // A failed picture must not leave an empty or half-written result under its destination name.
    EXPECT_FALSE(std::filesystem::exists(folder / "b-lumora.jpg"));
}

TEST(LumoraBatch, NamingOptions) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");

    // The postfix has to be emptied explicitly, because the default "-lumora" would otherwise
    // stay: a.png becomes web_a.jpg, not web_a-lumora.jpg.
    EXPECT_EQ(RunBatch({"--prefix", "web_", "--postfix", "", Q(a)}).Out,
              a + "\t" + (folder / "web_a.jpg") + "\n");
    // With a subfolder the default postfix is gone, as the copy can't meet its original there. The
    // folder "out" doesn't exist before this run, so the program has to create it.
    EXPECT_EQ(RunBatch({"--subfolder", "out", Q(a)}).Out, a + "\t" + (folder / "out/a.jpg") + "\n");
    EXPECT_TRUE(IsJpegFile(folder / "out/a.jpg"));

    // This run comes last because it overwrites a.png, the source of the runs above. The name
    // keeps its .png ending although the content is a JPEG afterwards, so source and destination
    // are the same path in the result line.
    const TRun replaced = RunBatch({"--replace", Q(a)});
    EXPECT_EQ(replaced.ExitCode, 0);
    EXPECT_EQ(replaced.Out, a + "\t" + a + "\n");
    EXPECT_TRUE(IsJpegFile(a));
}

// Values may be joined to their option with "=", as most programs allow; "-" alone and anything after "--"
// are pictures.
TEST(LumoraBatch, OptionsTakeJoinedValuesAndNamesStartingWithADash) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "-a.png");
    QProcess process;
    // The picture has to be named relative to its folder: an absolute path would begin with a
    // slash, and the leading dash would go untested.
    process.setWorkingDirectory(Q(folder.Path()));
    // A job count far above the number of pictures is accepted. Without "--", the last argument
    // would be read as an option.
    process.start(LUMORA_BATCH_EXE, {"--postfix=-web", "--jobs=100000", "--", "-a.png"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // A source given as a relative name yields a relative destination, with no folder put in
    // front.
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "-a.png\t-a-web.jpg\n");
}

// File names are bytes on Linux: a name that is not UTF-8 is read and written as it is, and shown readably.
TEST(LumoraBatch, NamesThatAreNotUtf8) {
    TTempFolder folder;
    // 0xE9 opens a three-byte sequence in UTF-8, and the "t" after it can't continue one, so this
    // name is invalid UTF-8. Each hex escape ends at the first character that is no hex digit; a
    // letter from a to f right after it would be taken into the number.
    const std::string latin1 = folder / "\xE9t\xE9.png";
    // The picture is made under a plain name and renamed through the file system, so that making
    // it doesn't depend on how the odd bytes are handled.
    std::filesystem::rename(MakePng(folder, "summer.png"), latin1);
    // QProcess passes its arguments as UTF-8; printf makes the Latin-1 bytes.
    QProcess process;
    // After -c's script, the next argument becomes $0 (the program) and the others $1 and $2,
    // which printf takes as formats: \351 is octal for 0xE9 and \377 for 0xFF. The folder's path
    // is part of such a format, so it must hold no percent sign or backslash. With exec the
    // program takes the shell's place.
    process.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf \"$1\")\" \"$(printf \"$2\")\"", LUMORA_BATCH_EXE,
                              Q(folder.Path()) + "/\\351t\\351.png", "missing-\\377.png"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_TRUE(IsJpegFile(folder / "\xE9t\xE9-lumora.jpg"));
    // The second picture doesn't exist, which forces a message that has to show its name; the byte
    // 0xFF appears there as the four characters \xFF.
    EXPECT_NE(process.readAllStandardError().toStdString().find("missing-\\xFF.png"), std::string::npos);
}

// The longest names a folder takes are destinations like any other: the temporary file beside them must not
// need a longer one.
TEST(LumoraBatch, DestinationsOfTheLongestLegalName) {
    TTempFolder folder;
    // A file name may have 255 bytes on the usual Linux file systems. "-lumora.jpg" takes 11,
    // which leaves 244 for the stem, so the result's name is exactly 255 bytes long while the
    // source's is 248.
    const std::string stem(255 - std::string("-lumora.jpg").size(), 'n');
    const std::string source = MakePng(folder, stem + ".png");
    EXPECT_EQ(RunBatch({Q(source)}).ExitCode, 0);
    EXPECT_TRUE(IsJpegFile(folder / (stem + "-lumora.jpg")));
    const std::string longest = folder / (stem + "-lumora.jpg");
    // The result of the first run is now the source and the destination, so replacing has to cope
    // with a 255-byte name as well.
    const TRun replaced = RunBatch({"--replace", Q(longest)});
    EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
    // The source and its result are the two entries; a temporary file left beside them would make
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// A reader that closes standard output early ("| head -1") is told of once; every picture is still written.
TEST(LumoraBatch, AClosedStandardOutputDoesNotStopTheBatch) {
    TTempFolder folder;
    QStringList pictures;
    // Twenty pictures leave many result lines to be written after head has taken its single byte
    // and gone.
    for (int i = 0; i < 20; ++i)
        pictures << Q(MakePng(folder, QString("p%1.png").arg(i).toStdString()));
    QProcess process;
    // The program is $0 and the pictures are "$@", so the paths need no quoting of their own. A
    // pipeline's status is that of its last command, here head, so the program's own exit status
    // can't be read from this process.
    process.start("/bin/sh",
                  QStringList{"-c", "\"$0\" --jobs 1 \"$@\" | head -c 1 >/dev/null", LUMORA_BATCH_EXE} +
                      pictures);
    ASSERT_TRUE(process.waitForFinished(120000));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(IsJpegFile(folder / QString("p%1-lumora.jpg").arg(i).toStdString())) << i;
    const std::string err = process.readAllStandardError().toStdString();
    // Comparing the whole of standard error shows both that the notice comes once, not once for
    // each picture, and that no picture was reported as failed.
    EXPECT_EQ(
        err,
        "lumora-batch: standard output is closed; the pictures are still processed, but no longer listed\n");
}

TEST(LumoraBatch, SizeAndAdjustmentOptions) {
    TTempFolder folder;
    // Width to height is 5 to 3, so a box with equal sides is filled by the width, and only a flat
    // box is limited by its height.
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = folder / "wide.png";
    image.save(QString::fromStdString(path), "png");
    // Every call writes to the same wide-lumora.jpg, so the size has to be read before the next
    // run replaces the file.
    const auto sizeWritten = [&](const QStringList& options) {
        const TRun run = RunBatch(options + QStringList{Q(path)});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        const QImage written(Q(folder / "wide-lumora.jpg"));
        return std::pair{written.width(), written.height()};
    };
    // The exact height is 800 × 0.6 = 480, but 479 is pinned. The same holds for 150 (90, pinned
    // 89) and 300 (180, pinned 179), so a change in how the size is calculated shows up here.
    EXPECT_EQ(sizeWritten({}), std::pair(800, 479)) << "fits within 800 x 800 by default";
    EXPECT_EQ(sizeWritten({"--size", "150"}), std::pair(150, 89)) << "the aspect goes through a double";
    EXPECT_EQ(sizeWritten({"--size", "300x300"}), std::pair(300, 179));
    // The height is the limit here: 500 wide would need 300 lines, more than the 200 allowed, so
    // the width follows from the height as 200 / 0.6 = 333.3, cut to 333.
    EXPECT_EQ(sizeWritten({"--size", "500x200"}), std::pair(333, 200));
    EXPECT_EQ(sizeWritten({"--no-resize", "--resize"}), std::pair(800, 479)) << "the last word counts";
    // With resizing off the picture keeps its 1000 x 600 although that is beyond the default box.
    EXPECT_EQ(sizeWritten({"--no-resize", "--no-sharpen", "--no-enhance"}), std::pair(1000, 600));
}

TEST(LumoraBatch, WatermarkOptionsDrawOnTheWrittenPicture) {
    TTempFolder folder;
    QImage image(300, 200, QImage::Format_RGB32);
    // On a black picture any bright pixel in the result must come from the watermark.
    image.fill(Qt::black);
    const std::string path = folder / "dark.png";
    image.save(QString::fromStdString(path), "png");
    // Counts the pixels of an area brighter than mid-grey in a freshly written result. Enhancing
    // and sharpening are switched off so that they can't change the black ground, and the
    // threshold of 128 keeps faint compression noise around the letters out of the count.
    const auto brightPixelsIn = [&](const QStringList& options, QRect area) {
        EXPECT_EQ(RunBatch(options + QStringList{"--no-enhance", "--no-sharpen", Q(path)}).ExitCode, 0);
        const QImage written(Q(folder / "dark-lumora.jpg"));
        int bright = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle (199 and
        // 299 for 300 x 200), hence the "<=" in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                bright += qGray(written.pixel(x, y)) > 128;
        return bright;
    };
    // The last two numbers of a QRect are width and height, not a corner. These are opposite
    // quarters without a shared pixel: columns 0 to 149 and rows 0 to 99 against columns 150 to
    // 299 and rows 100 to 199.
    const QRect topLeft(0, 0, 150, 100), bottomRight(150, 100, 150, 100);
    EXPECT_EQ(brightPixelsIn({}, QRect(0, 0, 300, 200)), 0) << "no watermark by default";
    // The same options are run twice, once to find the text in its corner and once to see that
    // nothing of it reaches the opposite one. The lower bound of 20 leaves room for differences
    // between fonts.
    EXPECT_GT(brightPixelsIn({"--watermark-text", "Hello", "--watermark-place", "top-left"}, topLeft), 20);
    EXPECT_EQ(brightPixelsIn({"--watermark-text", "Hello", "--watermark-place", "top-left"}, bottomRight), 0);
    // The text drawn for a date changes with the day, so only the amount of bright pixels can be
    // checked, not their shape.
    EXPECT_GT(brightPixelsIn({"--watermark", "short-date"}, bottomRight), 20) << "bottom right by default";
}

// A metafile's text needs Qt's fonts, which lumora-batch starts only for runs that may draw text.
TEST(LumoraBatch, AMetafileWithTextIsWrittenWhenItComesAlone) {
    TTempFolder folder;
    // The second name is in capitals to show that the ending is recognised in either case; its
    // stem keeps them, so the result is out/DRAWING.jpg.
    for (const auto& [sample, name] : {std::pair{"libreoffice_drawing.wmf", "drawing.wmf"},
                                       std::pair{"libreoffice_drawing.emf", "DRAWING.EMF"}}) {
        const std::string path = folder / name;
        std::filesystem::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/" + sample, path);
        // One run for each metafile: in a shared run, one picture could get the fonts started and
        // hide that the other didn't.
        const TRun run = RunBatch({"--subfolder", "out", Q(path)});
        EXPECT_EQ(run.ExitCode, 0) << name << ": " << run.Err;
        EXPECT_TRUE(IsJpegFile(folder / ("out/" + std::filesystem::path(name).stem().string() + ".jpg"))) << name;
    }
}

// What needs Qt Gui lies in the drawing module, which a copy of lumora-batch finds beside itself or in the
// installed library folder. Without it only the pictures and options that need it fail, each saying what is
// missing where, and the rest of the batch is done.
TEST(LumoraBatch, OnlyWhatNeedsTheDrawingModuleFailsWithoutIt) {
    namespace fs = std::filesystem;
    TTempFolder folder;
    // The program is copied into a folder of its own because it looks for the module relative to
    // where it lies; run from the build's place it could find the real one.
    const fs::path programs = fs::path(folder / "bin");
    fs::create_directories(programs);
    const QString program = Q((programs / "lumora-batch").string());
    fs::copy_file(LUMORA_BATCH_EXE, program.toStdString());
    const std::string photo = MakePng(folder, "photo.png");
    const std::string metafile = folder / "ant.wmf";
    fs::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/ant.wmf", metafile);
    const fs::path module = LUMORA_DRAWING_MODULE_FILE;
    // The message has to name the full path beside the program, so the path is put together here
    // from the module's own file name.
    const std::string besideProgram = (programs / module.filename()).string();

    // One run with a picture that can do without the module and one that can't: the status is 1
    // because of the metafile, yet the photo is written.
    const TRun without = RunBatchAt(program, {"--no-resize", Q(photo), Q(metafile)});
    EXPECT_EQ(without.ExitCode, 1);
    EXPECT_TRUE(IsJpegFile(folder / "photo-lumora.jpg"));
    EXPECT_FALSE(fs::exists(folder / "ant-lumora.jpg"));
    EXPECT_NE(without.Err.find(metafile + ": Reading WMF pictures needs lumora's drawing module, not found at " +
                               besideProgram),
              std::string::npos)
        << without.Err;
    // The photo that went through above fails now, because the watermark makes every picture of
    // the run depend on the module. Its result from the first run is still in the folder, so only
    // status and message can tell the two apart.
    const TRun watermark = RunBatchAt(program, {"--watermark-text", "Hi", Q(photo)});
    EXPECT_EQ(watermark.ExitCode, 1);
    EXPECT_NE(watermark.Err.find(photo + ": The watermark needs lumora's drawing module"), std::string::npos)
        << watermark.Err;

    // The installed place is reckoned from the program's folder. lexically_normal works on the
    // text alone, which matters because the folders named in it needn't exist yet.
    const fs::path installed =
        (programs / LUMORA_DRAWING_MODULE_FROM_PROGRAMS / module.filename()).lexically_normal();
    fs::create_directories(installed.parent_path());
    fs::copy_file(module, installed);
    // Nothing was put beside the program, so success here proves that the installed place is
    // searched too. The metafile and the watermark, both refused before, now pass in one run.
    const TRun with = RunBatchAt(program, {"--watermark-text", "Hi", Q(photo), Q(metafile)});
    EXPECT_EQ(with.ExitCode, 0) << with.Err;
    EXPECT_TRUE(IsJpegFile(folder / "ant-lumora.jpg"));
}

TEST(LumoraBatch, SeveralJobsWriteTheSameBytesAndReportInListOrder) {
    TTempFolder folder;
    QStringList pictures;
    for (int i = 0; i < 6; ++i) {
        // The sizes run from 400 x 300 to 885 x 455, so the pictures take different amounts of
        // work and parallel jobs may finish out of order. Only the last is wider than the default
        // 800 and gets scaled down.
        QImage image(400 + 97 * i, 300 + 31 * i, QImage::Format_RGB32);
        // The pattern differs from pixel to pixel and shifts with i, so a mix-up of rows or
        // pictures between jobs would change the bytes.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + i) % 256, (y * 3) % 256, (x ^ y) % 256));
        pictures << Q(folder.Path()) + QString("/p%1.png").arg(i);
        image.save(pictures.back(), "png");
    }
    // Builds the output in the order in which the pictures were given, whichever job finishes
    // first.
    const auto expectedOut = [&](const std::string& subfolder) {
        std::string out;
        for (int i = 0; i < 6; ++i)
            out += pictures[i].toStdString() + "\t" +
                   (folder / (subfolder + "/p" + std::to_string(i) + ".jpg")) + "\n";
        return out;
    };
    // The run with one job is the reference for order and bytes; it writes into a subfolder of its
    // own, so the parallel run can't overwrite what it is compared with.
    EXPECT_EQ(RunBatch(QStringList{"--jobs", "1", "--subfolder", "one"} + pictures).Out, expectedOut("one"));
    const TRun parallel = RunBatch(QStringList{"--jobs", "4", "--subfolder", "four"} + pictures);
    EXPECT_EQ(parallel.ExitCode, 0) << parallel.Err;
    EXPECT_EQ(parallel.Out, expectedOut("four")) << "results in list order";
    for (int i = 0; i < 6; ++i) {
        const std::string name = QString("/p%1.jpg").arg(i).toStdString();
        // Byte equality is stricter than equal pixels: the encoded files, headers included, must
        // not depend on the number of jobs.
        EXPECT_EQ(ReadAll(folder / ("one" + name)), ReadAll(folder / ("four" + name))) << name;
    }
}

TEST(LumoraBatch, PixelLimitIsASetting) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png"); // 48 pixels
    // The limit is inclusive: 47 refuses a picture of 48 pixels, and 48 below lets the same
    // picture through.
    const TRun refused = RunBatch({"--max-pixels", "47", Q(a)});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("limit (MaxPicturePixels) of 47 pixels"), std::string::npos) << refused.Err;
    EXPECT_EQ(RunBatch({"--max-pixels", "48", Q(a)}).ExitCode, 0);
}

TEST(LumoraBatch, ProgressAndSummaryOnlyOnATerminal) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");
    const std::string bad = folder.Write("b.png", {'x'});
    const std::string expectedResult = a + "\t" + (folder / "a-lumora.jpg") + "\n";

    // RunBatch captures the output, so the program sees no terminal. Comparing the whole text
    // shows that neither progress nor a summary slips in among the result lines.
    const TRun piped = RunBatch({Q(a), Q(bad)});
    EXPECT_EQ(piped.Out, expectedResult) << "nothing but result lines in a pipe";

    // --quiet takes away the result lines, but neither the failure messages nor the exit status.
    const TRun quiet = RunBatch({"--quiet", Q(a), Q(bad)});
    EXPECT_EQ(quiet.ExitCode, 1);
    EXPECT_EQ(quiet.Out, "");
    EXPECT_NE(quiet.Err.find(bad + ": "), std::string::npos) << "failures are still reported";

    // script gives the program a pseudo-terminal; a container without /dev/pts cannot have one.
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pseudo-terminal here (script from bsdutils, and /dev/pts, are needed)";
    QProcess terminal;
    // script runs its command through a shell, so each path stands in single quotes and must not
    // contain one. The three-argument form of arg() fills all places in one pass, so a percent
    // sign in a path isn't taken for another place.
    terminal.start("script",
                   {"-qfec", QString("'%1' '%2' '%3'").arg(LUMORA_BATCH_EXE, Q(a), Q(bad)), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    const std::string shown = terminal.readAllStandardOutput().toStdString();
    EXPECT_NE(shown.find("[1/2] a.png"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[2/2] b.png"), std::string::npos) << shown;
    // A terminal turns each newline into carriage return and newline, so the final newline is cut
    // off the expected line before searching.
    EXPECT_NE(shown.find(expectedResult.substr(0, expectedResult.size() - 1)), std::string::npos) << shown;
    // The search stops before the elapsed time, which differs from run to run. "1 picture" also
    // checks the singular.
    EXPECT_NE(shown.find("1 picture written, 1 failed, in "), std::string::npos) << shown;
}

TEST(LumoraBatch, UsageErrorsAndHelp) {
    const TRun help = RunBatch({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("Usage: lumora-batch [options] PICTURE|FOLDER..."), std::string::npos);
    EXPECT_NE(help.Out.find("  -r, --recursive          a folder stands for"), std::string::npos);
    EXPECT_EQ(RunBatch({"-h"}).Out, help.Out);
    const TRun version = RunBatch({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // rfind with start position 0 can match only at the very beginning, so this tests that the
    // output starts with the program's name, whatever version follows.
    EXPECT_EQ(version.Out.rfind("lumora-batch ", 0), 0u) << version.Out;
    EXPECT_EQ(RunBatch({"-V"}).Out, version.Out);

    // The parser's cases are tested in process; here, that a refusal ends the program with status 2 and its
    // reason, before any picture.
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");
    struct TUsageCase {
        QStringList Arguments;
        std::string Message;
    };
    // The unknown option stands after a picture, so options are still looked for once a picture
    // has been named.
    for (const TUsageCase& c :
         {TUsageCase{{}, "no pictures given"}, TUsageCase{{Q(a), "--bogus"}, "unknown option --bogus"},
          TUsageCase{{"--subfolder", "", Q(a)}, "The subfolder name is empty"}}) {
        const TRun run = RunBatch(c.Arguments);
        EXPECT_EQ(run.ExitCode, 2) << c.Message;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
    // The one entry is a.png itself: none of the refused runs wrote a result, although two of them
    // named a good picture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// --settings starts from what the window stored for this user; the options given apply over it.
TEST(LumoraBatch, SettingsStartFromTheWindowsStoredOptions) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");
    // Has to stand before the first TRegistry, so that the values below go into the test's own
    // folder instead of the user's real settings. It stays in force to the end of the test,
    // because the runs of the program read the same place.
    const TUserRegistryIn registryFolder(folder / "config");
    {
        // The braces end the registry object's life before the program starts, as the values are
        // read by another process.
        lumora::TRegistry registry(lumora::TRegistryRoot::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Software\\Lumora\\TfrmLumora", true));
        // Edited by hand to neither output mode: the design's Create copy comes back, never Replace original.
        const std::pair<const char*, const char*> stored[] = {{"ePrefix_Text", " p_ "},
                                                              {"ePostfix_Text", "-web"},
                                                              {"rbCreateCopy_Checked", "False"},
                                                              {"rbReplace_Checked", "false"}};
        for (const auto& [name, value] : stored)
            registry.WriteString(name, value);
    }
    // The stored prefix " p_ " loses its blanks and the stored postfix is used as it is: a.png
    // becomes p_a-web.jpg.
    EXPECT_EQ(RunBatch({"--settings", Q(a)}).Out, a + "\t" + (folder / "p_a-web.jpg") + "\n");
    // --settings comes last and still doesn't undo --postfix: stored options are the starting
    // point wherever the word stands. The prefix, not given here, stays the stored one.
    EXPECT_EQ(RunBatch({"--postfix", "-cli", Q(a), "--settings"}).Out,
              a + "\t" + (folder / "p_a-cli.jpg") + "\n");
    // Without --settings the stored values have no effect, and the built-in name returns.
    EXPECT_EQ(RunBatch({Q(a)}).Out, a + "\t" + (folder / "a-lumora.jpg") + "\n");
    EXPECT_NE(RunBatch({"--help"}).Out.find("  --settings               start from the options"),
              std::string::npos);

    // A stored empty subfolder name would put each copy on its original.
    {
        // Adds to the values stored above; prefix and postfix stay as they were, and only the
        // choice of a subfolder and its name are new.
        lumora::TRegistry registry(lumora::TRegistryRoot::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Software\\Lumora\\TfrmLumora", true));
        registry.WriteString("rbPlaceFolder_Checked", "True");
        registry.WriteString("ePlaceFolder_Text", "");
    }
    // Nothing wrong was typed, so the message has to point to the stored settings as the source of
    // the empty name.
    const TRun emptyFolder = RunBatch({"--settings", Q(a)});
    EXPECT_EQ(emptyFolder.ExitCode, 2);
    EXPECT_NE(
        emptyFolder.Err.find("The subfolder name is empty: each copy would take the place of its original "
                             "(in the stored settings that --settings reads"),
        std::string::npos)
        << emptyFolder.Err;
    // The check applies to the options after merging: a name on the command line takes the place
    // of the empty one, and the run goes through.
    EXPECT_EQ(RunBatch({"--settings", "--subfolder", "web", Q(a)}).ExitCode, 0);
    const TRun typedEmpty = RunBatch({"--settings", "--subfolder", "", Q(a)});
    EXPECT_EQ(typedEmpty.Err.find("stored settings"), std::string::npos) << "the user typed it";
}

// Only --replace on the command line replaces originals: a Replace original stored by the window writes
// copies, named as stored, and says so once; --skip-existing goes with it, as nothing is replaced.
TEST(LumoraBatch, SettingsWithAStoredReplaceWriteCopies) {
    TTempFolder folder;
    const std::string a = MakePng(folder, "a.png");
    const std::string b = MakePng(folder, "b.png");
    const TUserRegistryIn registryFolder(folder / "config");
    {
        lumora::TRegistry registry(lumora::TRegistryRoot::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Software\\Lumora\\TfrmLumora", true));
        registry.WriteString("rbReplace_Checked", "True");
        registry.WriteString("ePostfix_Text", "-stored");
    }
    // The text is compared in full in the cases below, so a change to the program's wording has to
    // be made here too.
    const std::string notice =
        "lumora-batch: the stored settings choose Replace original, but lumora-batch "
        "replaces originals only with --replace: it writes copies, named as the stored "
        "settings say\n";
    struct TCase {
        QStringList Options;
        std::string Copy; // of a.png
        std::string Err;
    };
    const TCase cases[] = {
        {{"--settings"}, "a-stored.jpg", notice},
        {{"--settings", "--postfix", "-web"}, "a-web.jpg", notice},
        {{"--settings", "--skip-existing", "--quiet"}, "a-stored.jpg", notice},
        {{"--settings", "--replace", "--no-trash", "--postfix", "-web"}, "", ""},
        {{"--replace", "--no-trash"}, "", ""}, // stored options only with --settings
    };
    // Each case works on fresh copies of both pictures, because the cases with --replace overwrite
    // them.
    for (const TCase& c : cases) {
        const std::string label = c.Options.join(' ').toStdString();
        const TTempFolder pictures;
        std::filesystem::copy_file(a, pictures / "a.png");
        std::filesystem::copy_file(b, pictures / "b.png");
        const TRun run = RunBatch(c.Options + QStringList{Q(pictures / "a.png"), Q(pictures / "b.png")});
        EXPECT_EQ(run.ExitCode, 0) << label << "\n" << run.Err;
        // Two pictures are processed, yet the notice may appear once; full equality also rules out
        // any other message.
        EXPECT_EQ(run.Err, c.Err) << label;
        // A case without a copy name is one that replaces the originals; all checks below follow
        // from this flag.
        const bool replaced = c.Copy.empty();
        EXPECT_EQ(IsJpegFile(pictures / "a.png"), replaced) << label;
        EXPECT_EQ(ReadAll(pictures / "b.png") == ReadAll(b), !replaced) << label;
        EXPECT_TRUE(replaced || IsJpegFile(pictures / c.Copy)) << label;
        // Two names remain when the originals are replaced in place, four when each of the two
        // gets a copy beside it.
        EXPECT_EQ(NamesIn(pictures.Path()).size(), replaced ? 2u : 4u) << label;
    }
}

// Copy mode never writes onto an original nor outside the picture's folder, and no two pictures share a
// destination: a naming that could is refused before any picture is read (exit 2), a colliding picture is
// reported and skipped (exit 1), and a file named twice is done once. The originals stay byte for byte in
// every case.
TEST(LumoraBatch, OriginalsSurviveEveryNamingAndCollision) {
    struct TCase {
        QStringList Options;
        std::vector<std::string> Pictures; // in the folder d
        int ExitCode;
        std::string Message;
        std::vector<std::string> Written; // results expected in the folder d
    };
    const std::string copyOntoItself = "would overwrite the original";
    // Two pictures with one destination: x.jpg and x.png both lead to x-lumora.jpg, so the first
    // gets it and the second is reported, which makes the status 1. In the case with prefix "x",
    // the result of x.png is xx.jpg, a name the scan below leaves out, so its list of written
    // files is bare.
    const TCase cases[] = {
        {{"--subfolder", "."}, {"x.jpg"}, 2, "The subfolder name '.' names no subfolder", {}},
        {{"--subfolder", ""}, {"x.jpg"}, 2, "The subfolder name is empty", {}},
        {{"--subfolder", "d/.."}, {"x.jpg"}, 2, "may not contain '/'", {}},
        {{"--postfix", ""}, {"x.jpg"}, 2, "The prefix and the postfix are both empty", {}},
        {{"--prefix", "", "--postfix", ""}, {"x.png"}, 2, "both empty", {}},
        {{"--subfolder", "../escape"}, {"x.jpg"}, 2, "may not contain '/'", {}},
        {{"--subfolder", "/abs"}, {"x.jpg"}, 2, "may not contain '/'", {}},
        {{"--prefix", "../"}, {"x.jpg"}, 2, "The prefix '../' may not contain '/'", {}},
        {{"--postfix", "/../../zz"}, {"x.jpg"}, 2, "The postfix '/../../zz' may not contain '/'", {}},
        {{}, {"x.jpg", "x.png"}, 1, "where the result of", {"x-lumora.jpg"}},
        {{}, {"x.jpg", "./x.jpg"}, 0, "d/./x.jpg: passed over: this file was named", {"x-lumora.jpg"}},
        // xx.jpg is x.png's copy from an earlier run: passed over, and written again from x.png.
        {{"--prefix", "x", "--postfix", ""}, {"x.png", "xx.jpg"}, 0, "", {}},
        {{"--subfolder", "Back"}, {"x.jpg"}, 1, copyOntoItself, {}}, // Back leads to d itself
        {{"--replace"}, {"x.png", "x.png"}, 0, "this file was named before, as 'd/x.png'", {}},
    };
    for (const TCase& c : cases) {
        const std::string label = c.Options.join(' ').toStdString() + " on " + c.Pictures.front();
        TTempFolder folder;
        std::filesystem::create_directory(folder / "d");
        // A link to "." leads to the folder it lies in, so d/Back/x.jpg is d/x.jpg itself.
        // Comparing paths as text can't reveal this; the program has to see that both are the same
        // file.
        std::filesystem::create_directory_symlink(".", folder / "d/Back");
        const std::string jpeg = folder / "d/x.jpg";
        std::filesystem::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/exif-org_sony-d700.jpg", jpeg);
        const std::string png = MakePng(folder, "d/x.png");
        std::filesystem::copy_file(jpeg, folder / "d/xx.jpg");
        // Kept in memory before the run, since the files on disk are what the run might damage.
        const auto originals = std::pair{ReadAll(jpeg), ReadAll(png)};

        QStringList arguments = c.Options;
        // Relative names make the paths in the messages predictable, such as 'd/./x.jpg', whatever
        // the temporary folder is called.
        for (const std::string& picture : c.Pictures)
            arguments << Q("d/" + picture);
        QProcess process;
        process.setWorkingDirectory(Q(folder.Path()));
        process.start(LUMORA_BATCH_EXE, arguments);
        ASSERT_TRUE(process.waitForFinished(120000)) << label;
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), c.ExitCode) << label << "\n" << err;
        EXPECT_NE(err.find(c.Message), std::string::npos) << label << "\n" << err;

        EXPECT_EQ(ReadAll(jpeg), originals.first) << label;
        const bool replaced = c.Options.contains("--replace");
        EXPECT_EQ(ReadAll(png) == originals.second, !replaced) << label;
        EXPECT_EQ(IsJpegFile(png), replaced) << label; // replaced once, by its own result
        std::vector<std::string> written;
        // Searches the whole temporary folder rather than d alone, so a copy that got out of d
        // would be found. The iterator doesn't follow links to folders by default, so Back neither
        // loops nor counts files twice. Its order is unspecified, which does no harm while a case
        // expects at most one name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            if (entry.is_regular_file() && entry.path().extension() == ".jpg" && entry.path() != jpeg &&
                entry.path().filename() != "xx.jpg")
                written.push_back(entry.path().filename().string());
        EXPECT_EQ(written, c.Written) << label;
    }
}

namespace {

// The report's lines as (source, status), in order.
std::vector<std::pair<std::string, std::string>> ReportedStatuses(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> statuses;
    const auto bytes = ReadAll(path);
    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).split('\n')) {
        // The newline at the end of the last line leaves an empty piece after splitting. A line
        // that isn't valid JSON is not dropped: it gives a pair of empty strings, which makes the
        // caller's comparison fail.
        if (line.isEmpty()) continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        statuses.emplace_back(object["source"].toString().toStdString(),
                              object["status"].toString().toStdString());
    }
    return statuses;
}

} // namespace

// The Slurm job-array script, run as Slurm would run its tasks: the tasks of one array share a NUL-separated
// list out, each picture to one task, the results byte for byte those of one run, and the tasks' reports
// together list every picture once. A resubmitted task names its shard count; an array with gaps is refused.
TEST(LumoraBatch, SlurmArrayScriptSharesTheListOutOverItsTasks) {
    TTempFolder folder;
    std::string list;
    std::vector<std::string> pictures;
    // The name with a line break is why the list is separated by NUL. Widths follow from the
    // length of the name: a.png gives 35, the name with the break 44.
    for (const std::string name : {"a.png", "b.png", "line\nbreak.png", "d.png", "e.png", "f.png", "g.png"}) {
        QImage image(30 + int(name.size()), 20, QImage::Format_RGB32);
        image.fill(qRgb(int(name.size()) * 20, 90, 40));
        pictures.push_back(folder / name);
        image.save(Q(pictures.back()), "png");
        // The separator is added as a character; the string literal "\0" would count as empty and
        // add nothing.
        list += pictures.back() + '\0';
    }
    const std::string listPath = folder.Write("list", std::vector<uint8_t>(list.begin(), list.end()));
    // One undivided run makes the "-one" results, against which the "-array" results of the tasks
    // are compared below.
    ASSERT_EQ(RunBatch({"-0", "--files-from", Q(listPath), "--postfix", "-one"}).ExitCode, 0);

    // Runs the script for one task: Slurm's variables come in through the environment, and
    // LUMORA_BATCH tells the script which program to start. The script takes the list and the
    // report folder first; what follows are options for the program.
    const auto runTask = [&](std::map<QString, QString> slurm) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMORA_BATCH", LUMORA_BATCH_EXE);
        for (const auto& [name, value] : slurm)
            environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start("bash", {LUMORA_CONTRIB_DIR "/slurm/lumora-array.sh", Q(listPath),
                               Q(folder / "reports"), "-0", "--postfix", "-array"});
        EXPECT_TRUE(process.waitForFinished(120000));
        return TRun{process.exitCode(), process.readAllStandardOutput().toStdString(),
                    process.readAllStandardError().toStdString()};
    };
    const std::map<QString, QString> array = {
        {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "3"}, {"SLURM_ARRAY_TASK_COUNT", "3"}};
    std::vector<std::pair<std::string, std::string>> reported;
    for (const QString task : {"1", "2", "3"}) {
        auto variables = array;
        variables["SLURM_ARRAY_TASK_ID"] = task;
        const TRun run = runTask(variables);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // Task numbers begin at 1 in this array while shards count from 0, so task 1 writes
        // lumora-0-of-3.jsonl.
        const auto statuses =
            ReportedStatuses(folder / ("reports/lumora-" + std::to_string(task.toInt() - 1) + "-of-3.jsonl"));
        reported.insert(reported.end(), statuses.begin(), statuses.end());
    }
    // The tasks take turns through the list, so their reports put end to end aren't in list order;
    // both sides are sorted. A picture done twice or left out would still show, as the lists would
    // differ in length.
    std::sort(reported.begin(), reported.end());
    std::vector<std::pair<std::string, std::string>> expected;
    for (const std::string& picture : pictures)
        expected.emplace_back(picture, "written");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);
    for (const std::string& picture : pictures) {
        const std::string stem = picture.substr(0, picture.size() - 4);
        EXPECT_EQ(ReadAll(stem + "-array.jpg"), ReadAll(stem + "-one.jpg")) << stem;
    }

    // The array of a resubmitted task has a single member, which by itself would mean one shard
    // holding everything. LUMORA_SHARD_COUNT restores the division by 3, and the task number 2 is
    // then the shard's own number.
    const TRun resubmitted = runTask({{"SLURM_ARRAY_TASK_ID", "2"},
                                      {"SLURM_ARRAY_TASK_MIN", "2"},
                                      {"SLURM_ARRAY_TASK_MAX", "2"},
                                      {"SLURM_ARRAY_TASK_COUNT", "1"},
                                      {"LUMORA_SHARD_COUNT", "3"}});
    EXPECT_EQ(resubmitted.ExitCode, 0) << resubmitted.Err;
    // Shard 2 of 3 holds the positions with remainder 2, counted from 0: 2 and 5 of the seven. The
    // third task wrote a report of this name before, so exactly two lines also show that the file
    // is started anew and not added to.
    EXPECT_EQ(ReportedStatuses(folder / "reports/lumora-2-of-3.jsonl"),
              (std::vector<std::pair<std::string, std::string>>{{pictures[2], "written"},
                                                                {pictures[5], "written"}}));

    // From 0 to 4 there are five numbers but only three tasks, as with 0, 2 and 4. Going by the
    // range would leave some shards to nobody, so the script refuses with status 2.
    const TRun gaps = runTask({{"SLURM_ARRAY_TASK_ID", "2"},
                               {"SLURM_ARRAY_TASK_MIN", "0"},
                               {"SLURM_ARRAY_TASK_MAX", "4"},
                               {"SLURM_ARRAY_TASK_COUNT", "3"}});
    EXPECT_EQ(gaps.ExitCode, 2);
    EXPECT_NE(gaps.Err.find("the array's task numbers (0 to 4, 3 tasks) have gaps"), std::string::npos)
        << gaps.Err;
}

// A run stopped halfway, run again with --skip-existing over the same list (here from standard input, after
// a picture given as an argument), writes only what is missing; the rest is reported as skipped and left as
// it was. A list or a report that cannot be used ends the run before any picture is read.
TEST(LumoraBatch, ARerunWithSkipExistingFinishesWhatAStoppedRunLeft) {
    TTempFolder folder;
    const std::string first = MakePng(folder, "first.png");
    std::vector<std::string> listed;
    std::string list;
    for (const std::string name : {"p0.png", "p1.png", "p2.png", "p3.png"}) {
        listed.push_back(MakePng(folder, name));
        list += listed.back() + "\n";
    }
    const std::string listPath = folder.Write("list.txt", std::vector<uint8_t>(list.begin(), list.end()));
    // The argument counts as position 0 and the list follows it, so shard 1 of 2 takes positions 1
    // and 3, which are p0 and p2. The first picture, p1 and p3 are left for the rerun.
    ASSERT_EQ(RunBatch({Q(first), "--files-from", Q(listPath), "--shard", "1/2"}).ExitCode,
              0); // the stopped run
    const std::string doneResult =
        folder / "p0-lumora.jpg"; // first.png, p0.png, p1.png, p2.png, p3.png: 1 mod 2
    ASSERT_TRUE(IsJpegFile(doneResult));
    const auto doneTime = std::filesystem::last_write_time(doneResult);

    QProcess process;
    process.start(LUMORA_BATCH_EXE,
                  {Q(first), "--files-from", "-", "--skip-existing", "--report", Q(folder / "report.jsonl")});
    process.write(list.data(), qint64(list.size()));
    // Closing the channel gives the program the end of its list; without it, it would go on
    // waiting for more names until the time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Standard output names just the three pictures written now; the two skipped ones appear in
    // the report alone, at their places in the list.
    EXPECT_EQ(process.readAllStandardOutput().toStdString(),
              first + "\t" + (folder / "first-lumora.jpg") + "\n" + listed[1] + "\t" +
                  (folder / "p1-lumora.jpg") + "\n" + listed[3] + "\t" + (folder / "p3-lumora.jpg") + "\n");
    EXPECT_EQ(ReportedStatuses(folder / "report.jsonl"),
              (std::vector<std::pair<std::string, std::string>>{{first, "written"},
                                                                {listed[0], "skipped"},
                                                                {listed[1], "written"},
                                                                {listed[2], "skipped"},
                                                                {listed[3], "written"}}));
    // The time shows what the content can't: a result written again with the same bytes would look
    // equal but carry a newer time.
    EXPECT_EQ(std::filesystem::last_write_time(doneResult), doneTime);

    // A good picture is named as well, so the status 2 shows that the missing list stops the whole
    // run and isn't counted as one failed picture.
    const TRun noList = RunBatch({"--files-from", Q(folder / "missing.txt"), Q(first)});
    EXPECT_EQ(noList.ExitCode, 2);
    EXPECT_NE(noList.Err.find("cannot read the list of pictures '" + (folder / "missing.txt") +
                              "': No such file or directory"),
              std::string::npos)
        << noList.Err;
    // The folder "no" doesn't exist, so the report can't be created. The new postfix makes any
    // picture processed all the same visible as first-new.jpg, which the last check looks for.
    const TRun noReport =
        RunBatch({"--postfix", "-new", "--report", Q(folder / "no/report.jsonl"), Q(first)});
    EXPECT_EQ(noReport.ExitCode, 2);
    EXPECT_NE(noReport.Err.find("cannot write the report"), std::string::npos) << noReport.Err;
    EXPECT_FALSE(std::filesystem::exists(folder / "first-new.jpg"));
}

// The resume recipe of the manual page, run as written a second time: the copies of the first run are in the
// list now. Each is passed over as skipped with a note saying whose copy it is, in the report (without a
// destination) and on standard error; nothing fails, and the photos stay as they were.
TEST(LumoraBatch, ARerunOverItsOwnCopiesReportsThemAsSkippedWithANote) {
    TTempFolder folder;
    std::filesystem::create_directory(folder / "photos");
    for (const char* photo : {"a.jpg", "b.jpg"})
        std::filesystem::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/exif-org_sony-d700.jpg",
                                   folder / ("photos/" + std::string(photo)));
    const auto photos = FilesIn(folder / "photos");
    const auto runRecipe = [&] {
        QProcess process;
        process.setWorkingDirectory(Q(folder.Path()));
        // sort is needed twice over: find promises no order, and sort gives out nothing before
        // find has finished, so copies made by this run can't get into its own list.
        process.start("/bin/sh", {"-c",
                                  "find photos -name '*.jpg' -print0 | sort -z | \"$0\" -0 --files-from - "
                                  "--skip-existing --report report.jsonl",
                                  LUMORA_BATCH_EXE});
        EXPECT_TRUE(process.waitForFinished(120000));
        return TRun{process.exitCode(), process.readAllStandardOutput().toStdString(),
                    process.readAllStandardError().toStdString()};
    };
    const TRun first = runRecipe();
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    const TRun again = runRecipe();
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(again.Out, "");
    const auto note = [](const char* photo) {
        return "lumora-batch: note: photos/" + std::string(photo) +
               "-lumora.jpg: passed over: it is the copy of 'photos/" + photo +
               ".jpg' that an earlier run wrote\n";
    };
    // Both copies are noted, in list order, and nothing else is said: the photos, skipped because
    // their results exist, get no note.
    EXPECT_EQ(again.Err, note("a") + note("b"));
    const auto bytes = ReadAll(folder / "report.jsonl");
    std::vector<QJsonObject> lines;
    for (const QByteArray& line :
         QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).split('\n'))
        if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    // Two photos and their two copies. In byte order "-" (0x2D) comes before "." (0x2E), so
    // a-lumora.jpg stands ahead of a.jpg.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["source"].toString(), "photos/a-lumora.jpg");
    EXPECT_EQ(lines[0]["status"].toString(), "skipped");
    // A copy that is passed over has no result of its own, hence no destination; the photo's line
    // below is the reverse, with a destination and no note.
    EXPECT_FALSE(lines[0].contains("destination"));
    EXPECT_TRUE(lines[0]["note"].toString().contains("photos/a.jpg"))
        << lines[0]["note"].toString().toStdString();
    EXPECT_EQ(lines[1]["source"].toString(), "photos/a.jpg");
    EXPECT_EQ(lines[1]["status"].toString(), "skipped");
    EXPECT_EQ(lines[1]["destination"].toString(), "photos/a-lumora.jpg");
    EXPECT_FALSE(lines[1].contains("note"));
    for (const auto& [name, content] : photos)
        EXPECT_EQ(ReadAll(folder / ("photos/" + name)), content) << name;
}

// A phone's HEIC as heif-enc makes it from the phone's JPEG: its EXIF (camera, Orientation 6) and ICC profile
// copied in, no rotation of the file's own. The result keeps the camera and the profile, shows the picture as
// HEIF readers show it (an EXIF Orientation inside HEIF is not applied again) and says it is upright.
TEST(LumoraBatch, AHeicFromAPhoneKeepsItsCameraAndProfileAndComesOutUpright) {
    for (const char* program : {"heif-enc", "exiftool"})
        if (!HaveProgram(program))
            GTEST_SKIP() << program << " is not installed (see scripts/install-deps.sh)";
    TTempFolder folder;
    // Wider than high, with red on the left and blue on the right, so a quarter turn shows in the
    // size and a half turn or mirroring in the colours.
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(Qt::red);
    for (int y = 0; y < 24; ++y)
        for (int x = 16; x < 32; ++x)
            photo.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(photo.save(Q(folder / "phone.jpg"), "jpeg", 95));
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    const std::string profilePath = folder.Write("srgb.icc", {profile.begin(), profile.end()});
    // The "#" after Orientation makes exiftool read and print the raw number, and "<=" fills the
    // profile from a file. The last command confirms that the HEIC really carries Orientation 6;
    // if the encoder had dropped it, the rest of the test would prove nothing.
    ASSERT_EQ(CommandOutput("cd '" + folder.Path() +
                            "' && exiftool -q -overwrite_original '-ICC_Profile<=" + profilePath +
                            "' -Make=Apple -Model='iPhone 12' -Orientation#=6 phone.jpg && heif-enc -q 90 "
                            "-o phone.heic phone.jpg >/dev/null && exiftool -s3 -Orientation# phone.heic"),
              "6\n");

    // Resizing, enhancing and sharpening are off so that size and colours can be compared with the
    // photo drawn above.
    const TRun run = RunBatch({"--no-resize", "--no-enhance", "--no-sharpen", Q(folder / "phone.heic")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string result = folder / "phone-lumora.jpg";
    // Orientation 1 means upright. Had the 6 been carried over unchanged, viewers would turn a
    // picture that already stands right.
    EXPECT_EQ(CommandOutput("exiftool -s3 -Make -Model -Orientation# '" + result + "'"),
              "Apple\niPhone 12\n1\n");
    CommandOutput("exiftool -b -ICC_Profile '" + result + "' > '" + (folder / "carried.icc") + "'");
    EXPECT_EQ(ReadAll(folder / "carried.icc"), std::vector<uint8_t>(profile.begin(), profile.end()));
    const QImage written(Q(result));
    // Applying Orientation 6 would have given 24 x 32.
    ASSERT_EQ(written.size(), QSize(32, 24));
    // The two points lie well inside the red and the blue half, away from the edge where lossy
    // compression blends the colours, and 200 out of 255 allows for the loss of several encodings
    // in a row.
    EXPECT_GT(written.pixelColor(4, 12).red(), 200);
    EXPECT_GT(written.pixelColor(28, 12).blue(), 200);
}
