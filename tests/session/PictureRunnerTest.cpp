#include "session/PictureRunner.h"

#include "pipeline/PictureJob.h"
#include "pipeline/output/JpegEncoder.h"
#include "session/BatchRunner.h"
#include "tests/support/SamePixels.h"
#include "tests/support/TempFolder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <mutex>

using namespace lumora;
using namespace lumora::test;

namespace {

// Dull colours the stretch changes.
QImage GradientImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(60 + x % 90, 80 + y % 70, 100 + (x + y) % 50));
    return image;
}

std::string SavePng(const TTempFolder& folder, const std::string& name, int width = 40, int height = 30) {
    const std::string path = folder / name;
    GradientImage(width, height).save(QString::fromStdString(path), "png");
    return path;
}

// A JPEG of a width x height picture whose EXIF says it is to be turned a quarter clockwise to be seen.
std::string SaveSidewaysJpeg(const TTempFolder& folder, const std::string& name, int width, int height) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    GradientImage(width, height).save(&buffer, "jpg", 100);
    // Exif header, a big-endian TIFF header and one directory entry: Orientation (0x0112), a SHORT, 6.
    const QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    const QByteArray segment =
        QByteArray("\xFF\xE1", 2) + char((exif.size() + 2) >> 8) + char((exif.size() + 2) & 0xFF) + exif;
    jpeg.insert(2, segment); // right after the start of image
    std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    return folder.Write(name, bytes);
}

// Options whose values a test changes while a run reads them.
class TChangingOptions final : public IJobOptionsSource {
  public:
    explicit TChangingOptions(TJobOptions options) : FOptions(std::move(options)) {}
    TJobOptions Current() const override {
        const std::lock_guard lock(FMutex);
        return FOptions;
    }
    void Set(TJobOptions options) {
        const std::lock_guard lock(FMutex);
        FOptions = std::move(options);
    }

  private:
    mutable std::mutex FMutex;
    TJobOptions FOptions;
};

// What a listener was told, one word per call in the order of the calls (progress left out), and the
// outcome as the last word: "shown" (neither written, stopped nor failed), "written", "stopped", "failed".
struct TToldSequence {
    std::string Words;
    std::vector<TPictureOutcome> Outcomes;
    std::vector<TBuiltPicture> Built;

    void Add(const std::string& word) { Words += Words.empty() ? word : " " + word; }
};

// Where a case cancels its run: from inside one of the listener's calls, or before the run.
enum class TCancelAt { Never, BeforeRun, Starting, Read, Building, Built };

TPictureListener Recording(TToldSequence& told, TPictureRunner& runner, TCancelAt cancelAt) {
    const auto cancelIn = [&runner, cancelAt](TCancelAt at) {
        if (at == cancelAt) runner.Cancel();
    };
    TPictureListener listener;
    listener.Starting = [&told, cancelIn](size_t, size_t, const std::string&) {
        told.Add("Starting");
        cancelIn(TCancelAt::Starting);
    };
    listener.Read = [&told, cancelIn](size_t, const TSharedBitmap& picture, const TFileStamp&) {
        told.Add(picture && !picture->Empty() ? "Read" : "Read-empty");
        cancelIn(TCancelAt::Read);
    };
    listener.Building = [&told, cancelIn](size_t) {
        told.Add("Building");
        cancelIn(TCancelAt::Building);
    };
    listener.Built = [&told, cancelIn](size_t, const TBuiltPicture& built) {
        told.Add("Built");
        told.Built.push_back(built);
        cancelIn(TCancelAt::Built);
    };
    listener.Finished = [&told](const TPictureOutcome& outcome) {
        told.Outcomes.push_back(outcome);
        told.Add(outcome.Stopped               ? "stopped"
                 : !outcome.Failure.empty()    ? "failed"
                 : outcome.Destination.empty() ? "shown"
                                               : "written");
    };
    return listener;
}

} // namespace

// The runner's sequences as the window's load, rebuild and Go and the open dialog's preview see them: what
// each hands back in which order, where a stop or a close (a cancel from a call of the listener) takes
// effect, and what is written.
TEST(PictureRunner, HandsBackEachSequenceInOrderAndStopsWhereAsked) {
    enum class TRun { Glance, Show, Rebuild, Save };
    struct TCase {
        const char* Name;
        TRun Run;
        std::vector<std::string> Files; // "good" is a picture, "bad" a file that is not one
        TCancelAt CancelAt;
        std::string Told;
        std::vector<std::string> Written; // the folder's new files
    };
    // One case to a line or two.
    // clang-format off
    const TCase cases[] = {
        {"load", TRun::Show, {"good"}, TCancelAt::Never, "Starting Read Building Built shown", {}},
        {"load of a file that is not a picture", TRun::Show, {"bad"}, TCancelAt::Never,
         "Starting failed", {}},
        {"close during a load's read: the build is skipped", TRun::Show, {"good"}, TCancelAt::Read,
         "Starting Read stopped", {}},
        {"close as a load starts: read, then stopped", TRun::Show, {"good"}, TCancelAt::Starting,
         "Starting Read stopped", {}},
        {"stop during a load's build: it finishes", TRun::Show, {"good"}, TCancelAt::Building,
         "Starting Read Building Built shown", {}},
        {"rebuild", TRun::Rebuild, {"good"}, TCancelAt::Never, "Building Built shown", {}},
        {"close during a rebuild: it runs to its end", TRun::Rebuild, {"good"}, TCancelAt::Building,
         "Building Built shown", {}},
        {"save", TRun::Save, {"good"}, TCancelAt::Never, "Starting Read Building Built written",
         {"0-lumora.jpg"}},
        {"stop during a save's read: nothing written", TRun::Save, {"good", "good"}, TCancelAt::Read,
         "Starting Read stopped", {}},
        {"stop during a save's build: written, and no further picture", TRun::Save, {"good", "good"},
         TCancelAt::Built, "Starting Read Building Built written", {"0-lumora.jpg"}},
        {"stop before a save runs: nothing starts", TRun::Save, {"good"}, TCancelAt::BeforeRun, "", {}},
        {"a failed picture does not end a save", TRun::Save, {"bad", "good"}, TCancelAt::Never,
         "Starting failed Starting Read Building Built written", {"1-lumora.jpg"}},
        {"glance", TRun::Glance, {"good"}, TCancelAt::Never, "Starting Read shown", {}},
        {"glance at a file that is not a picture", TRun::Glance, {"bad"}, TCancelAt::Never,
         "Starting failed", {}},
    };
    // clang-format on
    for (const TCase& test : cases) {
        TTempFolder folder;
        std::vector<std::string> paths;
        for (size_t i = 0; i < test.Files.size(); ++i) {
            const std::string name = std::to_string(i) + (test.Files[i] == "good" ? ".png" : ".jpg");
            paths.push_back(test.Files[i] == "good" ? SavePng(folder, name) : folder.Write(name, {'n', 'o'}));
        }
        const std::vector<std::string> before = NamesIn(folder.Path());
        const TFixedJobOptions options({});
        std::optional<TPictureRunner> shown;
        std::optional<TBatchRunner> saved;
        switch (test.Run) {
        case TRun::Glance:
            shown.emplace(paths);
            break;
        case TRun::Show:
            shown.emplace(paths, options);
            break;
        case TRun::Rebuild:
            shown.emplace(paths[0], std::make_shared<const TBitmap32>(LoadSourcePicture(paths[0], {})),
                          options);
            break;
        case TRun::Save:
            saved.emplace(paths, options);
            break;
        }
        TPictureRunner& runner = saved ? static_cast<TPictureRunner&>(*saved) : *shown;
        TToldSequence told;
        if (test.CancelAt == TCancelAt::BeforeRun) runner.Cancel();
        runner.Run(1, Recording(told, runner, test.CancelAt));

        EXPECT_EQ(told.Words, test.Told) << test.Name;
        std::vector<std::string> written;
        for (const std::string& name : NamesIn(folder.Path()))
            if (std::find(before.begin(), before.end(), name) == before.end()) written.push_back(name);
        EXPECT_EQ(written, test.Written) << test.Name;
        for (const TPictureOutcome& outcome : told.Outcomes) // the decoder's reason
            EXPECT_TRUE(outcome.Failure.empty() || outcome.Failure.find("JPEG") != std::string::npos)
                << test.Name << ": " << outcome.Failure;
    }
}

// Shown and rebuilt pictures are built as the window's previews were: the picture read, and built from it
// with the options of the moment the build begins (a change made in Building is the build's own), told with
// the picture.
TEST(PictureRunner, BuildsWithTheOptionsOfTheMomentItsBuildBegins) {
    TTempFolder folder;
    const std::string path = SavePng(folder, "a.png");
    TJobOptions plain;
    plain.EnhanceColors = false;
    plain.Sharpen = false;
    TJobOptions enhanced = plain;
    enhanced.EnhanceColors = true;
    const TBitmap32 read = LoadSourcePicture(path, {});

    for (const bool rebuild : {false, true}) {
        TChangingOptions options(plain);
        std::optional<TPictureRunner> runner;
        if (rebuild)
            runner.emplace(path, std::make_shared<const TBitmap32>(read), options);
        else
            runner.emplace(std::vector<std::string>{path}, options);
        TSharedBitmap shownSource;
        TBuiltPicture built;
        TPictureListener listener;
        listener.Read = [&](size_t, const TSharedBitmap& picture, const TFileStamp&) {
            shownSource = picture;
        };
        listener.Building = [&](size_t) { options.Set(enhanced); };
        listener.Built = [&](size_t, const TBuiltPicture& picture) { built = picture; };
        runner->Run(1, listener);

        EXPECT_EQ(bool(shownSource), !rebuild);
        if (shownSource) {
            EXPECT_TRUE(SamePixels(*shownSource, read));
        }
        ASSERT_TRUE(built.Picture) << rebuild;
        EXPECT_TRUE(built.Options.EnhanceColors) << rebuild;
        EXPECT_TRUE(
            SamePixels(*built.Picture, BuildDstPicture(TBitmap32(read), TFixedJobOptions(enhanced), {})))
            << rebuild;
        EXPECT_FALSE(built.Result) << "asked for by ShowResultsWithin only";
    }
}

// The result preview is the result as it will be written: turned upright, fitted, sharpened and
// watermarked; at a size that holds it, it is what the save encodes, and within a smaller size it keeps its
// proportions.
TEST(PictureRunner, ShowsTheResultAsItWillBeWrittenWithinTheSizeGiven) {
    TTempFolder folder;
    // Stored 300 x 120 and turned upright to 120 x 300; fitted within 100 x 100 as 40 x 100.
    const std::string path = SaveSidewaysJpeg(folder, "side.jpg", 300, 120);
    TJobOptions values;
    values.Size = TSizeChoice::Custom;
    values.CustomWidth = values.CustomHeight = "100";
    values.Watermark = true;
    values.WatermarkKind = TWatermarkKind::CustomText;
    values.CustomWatermark = "Lumora";
    const TFixedJobOptions options(values);

    struct TCase {
        int BoundWidth, BoundHeight;
        TTargetSize Expected;
    };
    for (const TCase& test :
         {TCase{400, 400, {40, 100}}, TCase{40, 100, {40, 100}}, TCase{20, 20, {8, 20}}}) {
        TBatchRunner runner({path}, options);
        runner.ShowResultsWithin(test.BoundWidth, test.BoundHeight);
        TBuiltPicture built;
        std::vector<TPictureOutcome> outcomes;
        TPictureListener listener;
        listener.Built = [&](size_t, const TBuiltPicture& picture) { built = picture; };
        listener.Finished = [&](const TPictureOutcome& outcome) { outcomes.push_back(outcome); };
        runner.Run(1, listener);

        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_EQ(outcomes[0].Failure, "");
        ASSERT_TRUE(built.Result);
        const TBitmap32& preview = *built.Result;
        EXPECT_EQ((TTargetSize{preview.Width(), preview.Height()}), test.Expected) << test.BoundWidth;
        if (test.Expected != TTargetSize{outcomes[0].Width, outcomes[0].Height}) continue;
        const TBitmap32 expected = ResultPicture(path, *built.Picture, values);
        EXPECT_TRUE(SamePixels(preview, expected));
        // The file written decodes exactly as the preview encoded on its own does.
        const std::string alone = folder.Write("alone.jpg", EncodeJpeg(preview));
        EXPECT_TRUE(SamePixels(LoadSourcePicture(outcomes[0].Destination, {}), LoadSourcePicture(alone, {})));
    }
}
