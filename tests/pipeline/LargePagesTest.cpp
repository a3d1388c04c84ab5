/*
 * Checks blocks from the large-page allocator and a file read into memory, for their alignment and
 * their content.
 */
#include "pipeline/core/FileBytes.h"
#include "pipeline/core/LargePages.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace lumora;
using namespace lumora::test;

TEST(LargePagesTest, BlocksOfALargePageOrMoreStartOnOneAndHoldTheirSize) {
    // The sizes lie on both sides of one large page. Alignment is asked for only from a full large
    // page upwards.
    for (const size_t bytes : {size_t(1), size_t(4096), kLargePageBytes - 1, kLargePageBytes,
                               kLargePageBytes + 1, 3 * kLargePageBytes + 12345}) {
        SCOPED_TRACE(bytes);
        void* block = AllocateLargePageBlock(bytes);
        ASSERT_NE(block, nullptr);
        if (bytes >= kLargePageBytes) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
        }
        std::memset(block, 0xA5, bytes); // every byte asked for is there
        EXPECT_EQ(static_cast<uint8_t*>(block)[bytes - 1], 0xA5);
        FreeLargePageBlock(block);
    }
}

TEST(LargePagesTest, AFileOverSeveralLargePagesIsReadByteForByte) {
    std::vector<uint8_t> pattern(2 * kLargePageBytes + 7);
    // The term i / 4093 keeps the pattern from repeating every 256 bytes: data shifted by 4096
    // bytes differs by 1 or 2 in each value, so a misplaced block shows.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 131 + i / 4093);
    const TTempFolder folder;
    const TFileBytes bytes = ReadFileBytes(folder.Write("large.jpg", pattern));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % kLargePageBytes, 0u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), pattern);
}
