#include "session/BatchRunner.h"

#include "tests/support/TempFolder.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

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
