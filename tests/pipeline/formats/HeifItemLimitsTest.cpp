// Item structures no real HEIF file has, judged before libheif sees them.
#include "pipeline/formats/heif/HeifItemLimits.h"

#include "tests/pipeline/ErrorText.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Items 1..count, each a grid of `fanOut` references to the next; the last refers to `lastSource`, or to
// nothing when it is 0.
THeifItems Chain(uint32_t count, int fanOut, uint32_t lastSource) {
    THeifItems items;
    for (uint32_t id = 1; id <= count; ++id) {
        THeifItem& item = items.Items[id];
        item.Type = FourCc("grid");
        const uint32_t source = id < count ? id + 1 : lastSource;
        if (source != 0) item.Sources.assign(size_t(fanOut), source);
    }
    return items;
}

} // namespace

TEST(HeifItemLimits, LoopsAndFanOutsAreRefusedWithoutWalkingThem) {
    const struct {
        const char* Name;
        THeifItems Items;
        const char* Expected;
    } cases[] = {
        {"a grid made of itself", Chain(1, 1, 1), "more than 8 levels deep"},
        {"two grids made of each other", Chain(2, 4, 1), "more than 8 levels deep"},
        {"8 levels of 256 references each", Chain(8, 256, 0), "made of more than 4096 coded images"},
        {"20000 grids in a chain", Chain(20000, 1, 0), "more than 8 levels deep"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string message = ErrorText([&] { CheckHeifItems(c.Items); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)) << c.Name;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
}

TEST(HeifItemLimits, RealStructuresPassAndSayHowDeepTheyNest) {
    EXPECT_EQ(CheckHeifItems({}), 0);
    EXPECT_EQ(CheckHeifItems(Chain(1, 1, 0)), 0);      // a lone coded item
    EXPECT_EQ(CheckHeifItems(Chain(2, 12 * 9, 0)), 1); // a phone's grid of tiles
    EXPECT_EQ(CheckHeifItems(Chain(3, 4, 0)), 2);      // an overlay of grids
    EXPECT_EQ(CheckHeifItems(Chain(9, 1, 0)), 8);      // as deep as allowed
}
