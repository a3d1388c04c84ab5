#include "pipeline/core/FileBytes.h"
#include "pipeline/core/LargePages.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <vector>

using namespace lumora;
using namespace lumora::test;

TEST(LargePagesTest, BlocksFromHalfALargePageAreFreshAndStartOnOne) {
    for (const size_t bytes : {size_t(1), size_t(4096), kLargePageFromBytes - 1, kLargePageFromBytes,
                               kLargePageBytes, kLargePageBytes + 1, 3 * kLargePageBytes + 12345}) {
        SCOPED_TRACE(bytes);
        void* block = AllocateLargePageBlock(bytes);
        ASSERT_NE(block, nullptr);
        if (bytes >= kLargePageFromBytes) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
        }
        const auto* bytesOf = static_cast<const uint8_t*>(block);
        if (bytes >= kLargePageFromBytes) {
            EXPECT_EQ(std::count(bytesOf, bytesOf + bytes, 0), ptrdiff_t(bytes)); // fresh, so zeros
        }
        std::memset(block, 0xA5, bytes); // every byte asked for is there
        EXPECT_EQ(bytesOf[bytes - 1], 0xA5);
        FreeLargePageBlock(block, bytes);
    }
}

TEST(LargePagesTest, AFileOverSeveralLargePagesIsReadByteForByte) {
    std::vector<uint8_t> pattern(2 * kLargePageBytes + 7);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 131 + i / 4093);
    const TTempFolder folder;
    const TFileBytes bytes = ReadFileBytes(folder.Write("large.jpg", pattern));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % kLargePageBytes, 0u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), pattern);
}

// A block grows in place when the addresses after it are free, and moves when they are taken; either way
// its bytes stay, it still starts on a large page, and the part added is fresh.
TEST(LargePagesTest, AGrownBlockKeepsItsBytesWhetherItGrowsInPlaceOrMoves) {
    constexpr size_t kOld = 3 * kLargePageBytes + 100, kNew = 6 * kLargePageBytes + 5;
    constexpr size_t kOldWhole = 4 * kLargePageBytes, kExtension = 4 * kLargePageBytes;
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "the addresses after it taken" : "the addresses after it free");
        // New mappings go below the last ones: a block made after a spacer lies under it, and once the
        // spacer is gone the addresses after the block are free.
        void* spacer = AllocateLargePageBlock(kExtension + kLargePageBytes);
        auto* block = static_cast<uint8_t*>(AllocateLargePageBlock(kOld));
        FreeLargePageBlock(spacer, kExtension + kLargePageBytes);
        for (size_t i = 0; i < kOld; ++i)
            block[i] = uint8_t(i * 7 + i / 4099);
        void* next = block + kOldWhole;
        void* taken = ::mmap(next, kExtension, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        const bool wasFree = taken == next;
        if (wasFree && !followed) ::munmap(taken, kExtension);

        auto* grown = static_cast<uint8_t*>(GrowLargePageBlock(block, kOld, kNew));
        EXPECT_EQ(grown == block, wasFree && !followed);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % kLargePageBytes, 0u);
        bool same = true;
        for (size_t i = 0; i < kOld; ++i)
            same = same && grown[i] == uint8_t(i * 7 + i / 4099);
        EXPECT_TRUE(same);
        EXPECT_EQ(std::count(grown + kOldWhole, grown + kNew, 0), ptrdiff_t(kNew - kOldWhole));
        grown[kNew - 1] = 1;
        FreeLargePageBlock(grown, kNew);
        if (wasFree && followed) ::munmap(taken, kExtension);
    }
}
