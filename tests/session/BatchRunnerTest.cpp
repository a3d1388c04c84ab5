#include "session/BatchRunner.h"

#include "tests/support/TempFolder.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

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

} // namespace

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
        runner.Run(jobs, {[&](size_t index, size_t count, const std::string&) {
                              EXPECT_EQ(count, pictures.size());
                              started.push_back(index);
                          },
                          [&](const TPictureOutcome& outcome) { finished.push_back(outcome); }});
        ASSERT_EQ(finished.size(), pictures.size()) << jobs;
        std::sort(started.begin(), started.end());
        EXPECT_EQ(started, (std::vector<size_t>{0, 1, 2, 3})) << jobs;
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

// A cancel lets no further picture start; the one at work is finished and told of.
TEST(BatchRunner, CancelStartsNoFurtherPicture) {
    TTempFolder folder;
    const std::vector<std::string> pictures = {SavePng(folder, "a.png"), SavePng(folder, "b.png"),
                                               SavePng(folder, "c.png")};
    const TFixedJobOptions options({});
    TBatchRunner runner(pictures, options);
    std::vector<TPictureOutcome> finished;
    runner.Run(1, {[&](size_t, size_t, const std::string&) { runner.Cancel(); },
                   [&](const TPictureOutcome& outcome) { finished.push_back(outcome); }});
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Destination, folder / "a-lumora.jpg");
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a-lumora.jpg", "a.png", "b.png", "c.png"}));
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
    runner.Run(2, {{}, [&](const TPictureOutcome& outcome) { finished.push_back(outcome); }});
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
