/*
 * Checks that CountJpegScans finds scans by following the segment structure, so FF DA pairs in a
 * segment's payload or after the end marker add nothing.
 */
#include "pipeline/formats/jpeg/JpegScans.h"

#include "pipeline/output/JpegEncoder.h"
#include "tests/pipeline/PictureFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

TEST(JpegScans, CountsOnlyRealScanHeaders) {
    // The scan header's length of 2 counts only its own two bytes, so entropy-coded data starts
    // right after it.
    const std::vector<uint8_t> soi{0xFF, 0xD8}, eoi{0xFF, 0xD9}, scanHeader{0xFF, 0xDA, 0x00, 0x02};
    const std::vector<uint8_t> baseline = EncodeJpeg(GradientPicture(16, 16));
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        size_t Scans;
    };
    // The APP1 length of 8 covers itself and six bytes, hiding both FF DA pairs; the baseline's
    // own first two bytes are skipped because soi already supplies them. The FF C4 segment claims
    // 65535 bytes, so the scan header after it is not counted.
    const TCase cases[] = {
        {"a baseline picture", baseline, 1},
        {"scan bytes inside an APP1 segment",
         Joined({soi,
                 {0xFF, 0xE1, 0x00, 0x08, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xDA},
                 {baseline.begin() + 2, baseline.end()}}),
         1},
        {"stuffed zeros, restarts and fill bytes inside scan data",
         Joined({soi,
                 scanHeader,
                 {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD1},
                 scanHeader,
                 {0x78},
                 eoi}),
         2},
        {"scan headers after the end of the image", Joined({soi, scanHeader, eoi, scanHeader, scanHeader}),
         1},
        {"a segment length running past the end",
         Joined({soi, scanHeader, {0xFF, 0xC4, 0xFF, 0xFF}, scanHeader}), 1},
        {"stray bytes between segments", Joined({soi, {0x00, 0x01, 0xFF, 0x00}, scanHeader, eoi}), 1},
        {"nothing", {}, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CountJpegScans(c.Bytes), c.Scans) << c.Name;
}
