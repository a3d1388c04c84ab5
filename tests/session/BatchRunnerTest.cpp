#include "session/BatchRunner.h"

#include "pipeline/PictureJob.h"
#include "tests/support/Meeting.h"
#include "tests/support/SamePixels.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>

using namespace lumora;
using namespace lumora::test;
using namespace std::chrono_literals;

namespace {

std::string SavePng(const TTempFolder& folder, const std::string& name) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    const std::string path = folder / name;
    image.save(QString::fromStdString(path), "png");
    return path;
}

// Dull colours the stretch changes, over a size the result is fitted down from.
std::string SaveGradientPng(const TTempFolder& folder, const std::string& name) {
    QImage image(900, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(60 + x % 90, 80 + y % 70, 100 + (x + y) % 50));
    const std::string path = folder / name;
    image.save(QString::fromStdString(path), "png");
    return path;
}

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

} // namespace

// A listener that keeps the pictures gets the picture as read and as built, unchanged after the batch, and
// the results are byte for byte those of a batch nobody watches (which changes its pictures in place).
TEST(BatchRunner, KeptPicturesStayAsReadAndBuiltAndResultsMatchAnUnwatchedBatch) {
    TTempFolder folder;
    const std::string source = SaveGradientPng(folder, "a.png");
    const TFixedJobOptions options({});
    TSharedBitmap read, built;
    TPictureListener watching;
    watching.Read = [&](size_t, const TSharedBitmap& picture, const TFileStamp&) { read = picture; };
    watching.Built = [&](size_t, const TBuiltPicture& picture) { built = picture.Picture; };
    TBatchRunner({source}, options).Run(1, watching);
    const std::string watchedResult = Contents(folder / "a-lumora.jpg");
    TBatchRunner({source}, options).Run(1, {});
    EXPECT_EQ(Contents(folder / "a-lumora.jpg"), watchedResult);
    ASSERT_TRUE(read && built);
    const TBitmap32 expectedRead = LoadSourcePicture(source, {});
    EXPECT_TRUE(SamePixels(*read, expectedRead));
    EXPECT_TRUE(SamePixels(*built, BuildDstPicture(TBitmap32(expectedRead), options, {})));
    EXPECT_FALSE(SamePixels(*read, *built));
}

// Whatever the number of jobs, each picture is told of once, in list order: written, failed with the
// decoder's reason, or refused its destination before it is read.
TEST(BatchRunner, TellsEveryPictureInListOrder) {
    for (const unsigned jobs : {1u, 3u}) {
        TTempFolder folder;
        const std::vector<std::string> pictures = {SavePng(folder, "a.png"),
                                                   folder.Write("b.jpg", {'n', 'o'}),
                                                   SavePng(folder, "c.png"), SavePng(folder, "a.bmp")};
        const TFixedJobOptions options({});
        TBatchRunner runner(pictures, options);
        std::vector<size_t> started;
        std::vector<TPictureOutcome> finished;
        TPictureListener listener;
        listener.Starting = [&](size_t index, size_t count, const std::string&) {
            EXPECT_EQ(count, pictures.size());
            started.push_back(index);
        };
        listener.Finished = [&](const TPictureOutcome& outcome) { finished.push_back(outcome); };
        runner.Run(jobs, listener);
        ASSERT_EQ(finished.size(), pictures.size()) << jobs;
        std::sort(started.begin(), started.end());
        EXPECT_EQ(started, (std::vector<size_t>{0, 1, 2})) << jobs; // the refused one is never read
        for (size_t i = 0; i < finished.size(); ++i) {
            EXPECT_EQ(finished[i].Index, i);
            EXPECT_EQ(finished[i].Source, pictures[i]);
        }
        EXPECT_EQ(finished[0].Destination, folder / "a-lumora.jpg");
        EXPECT_NE(finished[1].Failure.find("JPEG error"), std::string::npos) << finished[1].Failure;
        EXPECT_EQ(finished[2].Failure, "");
        EXPECT_EQ(finished[3].Destination, "");
        EXPECT_NE(finished[3].Failure.find("where the result of '" + pictures[0] + "' goes"),
                  std::string::npos)
            << finished[3].Failure;
    }
}

// As many pictures are worked on at once as jobs are asked for, more than the pool has workers too, and never
// more.
TEST(BatchRunner, WorksOnAsManyPicturesAtOnceAsJobsAskFor) {
    for (const size_t jobs : {2u, 5u}) {
        TTempFolder folder;
        std::vector<std::string> pictures;
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png"})
            pictures.push_back(SavePng(folder, name));
        const TFixedJobOptions options({});
        TBatchRunner runner(pictures, options);
        TMeeting firstPictures{int(jobs)};
        std::mutex mutex;
        size_t reading = 0, mostAtOnce = 0, firstMet = 0, written = 0;
        TPictureListener listener;
        listener.Read = [&](size_t index, const TSharedBitmap&, const TFileStamp&) {
            {
                const std::lock_guard lock(mutex);
                mostAtOnce = std::max(mostAtOnce, ++reading);
            }
            // Each job's first picture waits until every job holds one.
            const bool met = index < jobs && firstPictures.Arrive();
            const std::lock_guard lock(mutex);
            --reading;
            firstMet += met;
        };
        listener.Finished = [&](const TPictureOutcome& outcome) { written += outcome.Failure.empty(); };
        runner.Run(unsigned(jobs), listener);
        EXPECT_EQ(firstMet, jobs);
        EXPECT_EQ(mostAtOnce, jobs);
        EXPECT_EQ(written, pictures.size()) << jobs;
    }
}

// Several jobs take the larger files up first, so that no large picture is left for one job alone at the
// end; one job keeps to the list. Either way the pictures are told of in list order.
TEST(BatchRunner, SeveralJobsTakeTheLargerFilesFirstAndTellInListOrder) {
    for (const unsigned jobs : {1u, 2u}) {
        TTempFolder folder;
        std::vector<std::string> pictures;
        for (const auto& [name, side] : {std::pair{"a.png", 40}, std::pair{"b.png", 10}, std::pair{"c.png", 90},
                                         std::pair{"d.png", 20}}) {
            QImage image(side, side, QImage::Format_RGB32);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    image.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
            pictures.push_back(folder / name);
            image.save(QString::fromStdString(pictures.back()), "png");
        }
        std::vector<size_t> expected = {0, 1, 2, 3};
        if (jobs > 1)
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                return std::filesystem::file_size(pictures[a]) > std::filesystem::file_size(pictures[b]);
            });
        const TFixedJobOptions options({});
        TBatchRunner runner(pictures, options);
        std::vector<size_t> started, finished;
        TMeeting firstPictures{int(jobs)};
        TPictureListener listener;
        listener.Starting = [&](size_t index, size_t, const std::string&) { started.push_back(index); };
        // The jobs' first pictures are all taken up before any job takes another.
        listener.Read = [&](size_t index, const TSharedBitmap&, const TFileStamp&) {
            if (index == expected[0] || index == expected[jobs - 1]) firstPictures.Arrive();
        };
        listener.Finished = [&](const TPictureOutcome& outcome) { finished.push_back(outcome.Index); };
        runner.Run(jobs, listener);
        ASSERT_EQ(started.size(), 4u) << jobs;
        for (size_t first = 0; first < 4; first += jobs) // each round of jobs, in any order within it
            EXPECT_TRUE(std::is_permutation(started.begin() + first, started.begin() + first + jobs,
                                            expected.begin() + first))
                << jobs;
        EXPECT_EQ(finished, (std::vector<size_t>{0, 1, 2, 3})) << jobs;
    }
}

// A cancel lets no further picture start; a picture read but not yet built is dropped, one being built or
// saved is finished.
TEST(BatchRunner, CancelStartsNoFurtherPictureAndDropsOneNotYetBuilt) {
    struct TCase {
        const char* CancelIn;
        std::vector<std::string> Names;
    };
    for (const TCase& test : {TCase{"Read", {"a.png", "b.png", "c.png"}},
                              TCase{"Built", {"a-lumora.jpg", "a.png", "b.png", "c.png"}}}) {
        TTempFolder folder;
        const std::vector<std::string> pictures = {SavePng(folder, "a.png"), SavePng(folder, "b.png"),
                                                   SavePng(folder, "c.png")};
        const TFixedJobOptions options({});
        TBatchRunner runner(pictures, options);
        std::vector<TPictureOutcome> finished;
        TPictureListener listener;
        listener.Finished = [&](const TPictureOutcome& outcome) { finished.push_back(outcome); };
        if (std::string(test.CancelIn) == "Read")
            listener.Read = [&](size_t, const TSharedBitmap&, const TFileStamp&) { runner.Cancel(); };
        else
            listener.Built = [&](size_t, const TBuiltPicture&) { runner.Cancel(); };
        runner.Run(1, listener);
        ASSERT_EQ(finished.size(), 1u) << test.CancelIn;
        EXPECT_EQ(finished[0].Stopped, test.Names.size() == 3) << test.CancelIn;
        EXPECT_EQ(finished[0].Failure, "") << test.CancelIn;
        EXPECT_EQ(NamesIn(folder.Path()), test.Names) << test.CancelIn;
    }
}

// The picture taken first is told of first; given built, it is saved as built without being read again (its
// file no longer holds a picture), while the others are read, built and shown in list order.
TEST(BatchRunner, TakesTheGivenPictureFirstAndSavesItsBuiltResult) {
    TTempFolder folder;
    const std::vector<std::string> pictures = {SavePng(folder, "a.png"), SavePng(folder, "b.png"),
                                               SavePng(folder, "c.png")};
    const TFixedJobOptions options({});
    TBatchRunner runner(pictures, options);
    auto given = std::make_shared<TBitmap32>();
    given->SetSize(3, 2);
    runner.TakeFirst(1, TBuiltPicture{given, options.Current()});
    folder.Write("b.png", {'n', 'o'});
    std::vector<size_t> read, built, finished;
    std::vector<int> progress;
    TPictureListener listener;
    listener.Read = [&](size_t index, const TSharedBitmap& picture, const TFileStamp&) {
        EXPECT_EQ(picture->Width(), 6);
        read.push_back(index);
    };
    listener.Built = [&](size_t index, const TBuiltPicture&) { built.push_back(index); };
    listener.BuildProgress = [&](size_t, int percent) { progress.push_back(percent); };
    listener.Finished = [&](const TPictureOutcome& outcome) {
        EXPECT_EQ(outcome.Failure, "") << outcome.Source;
        finished.push_back(outcome.Index);
    };
    runner.Run(1, listener);
    EXPECT_EQ(finished, (std::vector<size_t>{1, 0, 2}));
    EXPECT_EQ(read, (std::vector<size_t>{0, 2}));
    EXPECT_EQ(built, read);
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(QImage(QString::fromStdString(folder / "b-lumora.jpg")).size(), QSize(3, 2));
}

// With up-to-date results skipped, a picture whose result is there and no older than the picture is passed
// over, unread and its result untouched; a stale or missing result is written again, with its size told.
TEST(BatchRunner, SkipsUpToDateResultsOnly) {
    namespace fs = std::filesystem;
    TTempFolder folder;
    const std::vector<std::string> pictures = {SavePng(folder, "newer.png"), SavePng(folder, "same.png"),
                                               SavePng(folder, "older.png"), SavePng(folder, "none.png")};
    const auto pictureTime = fs::last_write_time(pictures[0]);
    const std::pair<const char*, fs::file_time_type> results[] = {{"newer-lumora.jpg", pictureTime + 1s},
                                                                  {"same-lumora.jpg", pictureTime},
                                                                  {"older-lumora.jpg", pictureTime - 1s}};
    for (const auto& [name, time] : results) {
        folder.Write(name, {'o', 'l', 'd'});
        fs::last_write_time(folder / name, time);
    }
    for (const std::string& picture : pictures)
        fs::last_write_time(picture, pictureTime);

    const TFixedJobOptions options({});
    TBatchRunner runner(pictures, PlanDestinations(pictures, options.Current()), options,
                        TUpToDateResults::Skip);
    std::vector<TPictureOutcome> finished;
    TPictureListener listener;
    listener.Finished = [&](const TPictureOutcome& outcome) { finished.push_back(outcome); };
    runner.Run(2, listener);
    ASSERT_EQ(finished.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const bool skipped = i < 2;
        EXPECT_EQ(finished[i].Skipped, skipped) << i;
        EXPECT_EQ(finished[i].Failure, "") << i;
        EXPECT_EQ(finished[i].Destination, PlanDestinations(pictures, {})[i].Path) << i;
        EXPECT_EQ(ReadAll(finished[i].Destination) == std::vector<uint8_t>({'o', 'l', 'd'}), skipped) << i;
        EXPECT_EQ(std::pair(finished[i].Width, finished[i].Height),
                  skipped ? std::pair(0, 0) : std::pair(6, 4))
            << i;
    }
}

// An earlier run's copy in the list is passed over unread, and its original writes it again; a copy the
// user chose to keep is passed over the same way and stays as it was.
TEST(BatchRunner, PassesOverEarlierResultsAndKeptCopiesWithoutReadingThem) {
    TTempFolder folder;
    const std::string a = SavePng(folder, "a.png"), b = SavePng(folder, "b.png");
    const std::string earlier = folder.Write("a-lumora.jpg", {1, 2, 3}); // not even a picture
    const std::string kept = folder.Write("b-lumora.jpg", {4, 5, 6});
    const std::vector<std::string> list{a, earlier, b};
    const TFixedJobOptions options({});
    std::vector<TDestination> plan = PlanDestinations(list, options.Current());
    KeepExistingDestinations(plan, ExistingForeignDestinations(list, plan));

    std::vector<TPictureOutcome> outcomes;
    TPictureListener listener;
    listener.Finished = [&](const TPictureOutcome& outcome) { outcomes.push_back(outcome); };
    TBatchRunner(list, plan, options, TUpToDateResults::Rewrite).Run(1, listener);

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].Failure, "");
    EXPECT_FALSE(outcomes[0].Skipped);
    EXPECT_NE(Contents(earlier), std::string("\x01\x02\x03", 3)); // written again, from a.png
    for (const size_t passed : {1u, 2u}) {
        EXPECT_TRUE(outcomes[passed].Skipped) << passed;
        EXPECT_EQ(outcomes[passed].Failure, "") << passed;
        EXPECT_NE(outcomes[passed].Note, "") << passed;
    }
    EXPECT_EQ(Contents(kept), std::string("\x04\x05\x06", 3));
}
