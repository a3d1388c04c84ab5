#include "session/Shard.h"

#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

// The parts of one list are disjoint and hold every picture once, each part in list order, whatever the
// length of the list and the number of parts (more parts than pictures leaves some empty).
TEST(Shard, PartsHoldEveryPictureOnce) {
    for (const size_t length : {0, 1, 7, 12})
        for (const size_t count : {1, 2, 3, 12, 13}) {
            std::vector<std::string> list;
            for (size_t i = 0; i < length; ++i)
                list.push_back("/none/p" + std::to_string(i) + ".jpg");
            std::vector<std::string> gathered;
            for (size_t index = 0; index < count; ++index) {
                const TShardPlan plan = PlanShard(list, {}, {index, count});
                ASSERT_EQ(plan.Pictures.size(), plan.Destinations.size());
                for (size_t i = 0; i < plan.Pictures.size(); ++i)
                    EXPECT_EQ(plan.Pictures[i], list[index + i * count]) << length << " in " << count;
                gathered.insert(gathered.end(), plan.Pictures.begin(), plan.Pictures.end());
            }
            std::sort(gathered.begin(), gathered.end());
            std::sort(list.begin(), list.end());
            EXPECT_EQ(gathered, list) << length << " in " << count;
        }
}

// A part plans with the whole list in view: a picture whose destination a picture of another part takes,
// or whose copy would land on a picture of another part, is refused just as in one run over the list.
TEST(Shard, DestinationsArePlannedOverTheWholeList) {
    TTempFolder folder;
    const std::string jpeg = folder.Write("x.jpg", {1}), png = folder.Write("x.png", {2}),
                      original = folder.Write("xx.jpg", {3});
    TJobOptions options;
    const TShardPlan second = PlanShard({jpeg, png}, options, {1, 2});
    ASSERT_EQ(second.Pictures, std::vector<std::string>{png});
    EXPECT_NE(second.Destinations[0].Refusal.find("where the result of '" + jpeg + "' goes"),
              std::string::npos)
        << second.Destinations[0].Refusal;

    // xx.jpg is the copy that x.png makes: the part holding it passes it over as an earlier result, and
    // the part holding x.png writes over it.
    options.Prefix = "x";
    options.Postfix = "";
    const TShardPlan first = PlanShard({png, original}, options, {0, 2});
    ASSERT_EQ(first.Pictures, std::vector<std::string>{png});
    EXPECT_EQ(first.Destinations[0].Refusal, "");
    EXPECT_EQ(first.Destinations[0].Path, original);
    const TShardPlan other = PlanShard({png, original}, options, {1, 2});
    ASSERT_EQ(other.Pictures, std::vector<std::string>{original});
    EXPECT_NE(other.Destinations[0].PassOver.find("copy of '" + png + "'"), std::string::npos);
}
