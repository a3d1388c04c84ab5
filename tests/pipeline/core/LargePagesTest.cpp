#include "pipeline/core/FileBytes.h"
#include "pipeline/core/LargePages.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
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
