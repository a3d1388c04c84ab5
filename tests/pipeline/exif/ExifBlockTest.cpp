#include "pipeline/exif/ExifBlock.h"

#include "tests/pipeline/ExifFixtures.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;
using TEntry = TTiffBuilder::TEntry;

namespace {

constexpr uint16_t kShort = 3, kLong = 4, kAscii = 2;

std::string TextAt(const std::vector<uint8_t>& tiff, size_t at, size_t size) {
    return {tiff.begin() + long(at), tiff.begin() + long(at + size)};
}

// The TIFF structure of an EXIF payload after the block's edits.
std::vector<uint8_t> TiffOf(const std::vector<uint8_t>& payload) {
    return {payload.begin() + 6, payload.end()};
}

std::optional<TExifDirectoryWalk> Walk(const std::vector<uint8_t>& tiff) {
    return WalkExifDirectories(tiff);
}

} // namespace

TEST(ExifBlock, SoftwareIsOverwrittenInItsStoredLength) {
    struct TCase {
        std::string Source;   // stored with a NUL, so its length plus one bytes
        std::string Expected; // all of those bytes afterwards
    };
    for (const TCase& c : {
             TCase{"Abcd", std::string("Lumo\0", 5)},
             TCase{"Abcdef", std::string("Lumora\0", 7)},
             TCase{"A longer camera name", std::string("Lumora") + std::string(15, '\0')},
         }) {
        std::vector<uint8_t> payload = ExifPayload(CameraTiff(false, c.Source, kLong, 640, 480));
        const std::vector<uint8_t> before = payload;
        TExifBlock(payload).SetSoftware("Lumora");
        EXPECT_EQ(TextAt(TiffOf(payload), kCameraSoftwareText, c.Expected.size()), c.Expected) << c.Source;
        // Nothing outside the value changes: the entry keeps its type and count.
        for (size_t i = 0; i < payload.size(); ++i) {
            const bool inValue =
                i >= 6 + kCameraSoftwareText && i < 6 + kCameraSoftwareText + c.Expected.size();
            if (!inValue) {
                ASSERT_EQ(payload[i], before[i]) << c.Source << " byte " << i;
            }
        }
    }
}

TEST(ExifBlock, ABlockWithoutSoftwareGetsNone) {
    TTiffBuilder tiff(true, 64);
    tiff.Directory(8, {{0x010F, kAscii, 4, 0x414243}});
    std::vector<uint8_t> payload = ExifPayload(tiff.Bytes());
    const std::vector<uint8_t> before = payload;
    TExifBlock(payload).SetSoftware("Lumora");
    EXPECT_EQ(payload, before);
}

TEST(ExifBlock, DimensionsAreWrittenInTheEntrysOwnTypeAndByteOrder) {
    for (const bool bigEndian : {false, true})
        for (const uint16_t type : {kShort, kLong}) {
            std::vector<uint8_t> payload = ExifPayload(CameraTiff(bigEndian, "Camera", type, 4000, 3000));
            TExifBlock(payload).SetDimensions(900, 675);

            const std::vector<uint8_t> tiff = TiffOf(payload);
            const std::optional<TExifDirectoryWalk> walk = Walk(tiff);
            ASSERT_TRUE(walk && walk->Width && walk->Height);
            EXPECT_EQ(walk->Width->Type, type);
            EXPECT_EQ(walk->Width->Value, 900u) << bigEndian << type;
            EXPECT_EQ(walk->Height->Value, 675u) << bigEndian << type;
            // A SHORT leaves the other half of the value field as it was (zero here).
            const size_t fieldEnd = kCameraWidthField + 4;
            if (type == kShort) {
                EXPECT_EQ(tiff[bigEndian ? fieldEnd - 1 : fieldEnd - 2], 0) << bigEndian;
            }
        }
}

TEST(ExifBlock, DimensionsStayWhenNothingCallsForAChange) {
    struct TCase {
        const char* Name;
        uint32_t Width, Height;
        int NewWidth, NewHeight;
    };
    for (const TCase& c : {
             TCase{"same size", 640, 480, 640, 480},
             TCase{"recorded width 0", 0, 480, 320, 240},
             TCase{"recorded height 0", 640, 0, 320, 240},
             TCase{"too wide for a SHORT", 640, 480, 70000, 240},
         }) {
        std::vector<uint8_t> payload = ExifPayload(CameraTiff(true, "Camera", kShort, c.Width, c.Height));
        const std::vector<uint8_t> before = payload;
        TExifBlock(payload).SetDimensions(c.NewWidth, c.NewHeight);
        EXPECT_EQ(payload, before) << c.Name;
    }

    // Only a width entry: no height to go with it, so neither changes.
    TTiffBuilder widthOnly(false, 64);
    widthOnly.Directory(8, {{0x0100, kLong, 1, 640}});
    std::vector<uint8_t> payload = ExifPayload(widthOnly.Bytes());
    const std::vector<uint8_t> before = payload;
    TExifBlock(payload).SetDimensions(320, 240);
    EXPECT_EQ(payload, before);
}

TEST(ExifBlock, ABlockWithoutItsHeaderOrByteOrderIsLeftAlone) {
    std::vector<uint8_t> noHeader = ExifPayload(CameraTiff(false, "Camera", kLong, 640, 480));
    noHeader[3] = 'F';
    std::vector<uint8_t> badOrder = ExifPayload(CameraTiff(false, "Camera", kLong, 640, 480));
    badOrder[6] = badOrder[7] = 'X';
    for (std::vector<uint8_t>* payload : {&noHeader, &badOrder}) {
        const std::vector<uint8_t> before = *payload;
        TExifBlock block(*payload);
        EXPECT_FALSE(block.Walk());
        block.SetSoftware("Lumora");
        block.SetDimensions(320, 240);
        EXPECT_EQ(*payload, before);
    }
    std::vector<uint8_t> tiny{'E', 'x', 'i'};
    EXPECT_FALSE(TExifBlock(tiny).Walk());
}

TEST(ExifDirectoryWalk, GoesDepthFirstAndWalksEachDirectoryOnce) {
    // IFD0 leads into the EXIF directory, then has its own width, then leads into the same directory
    // again through SubIFDs: walked twice, the EXIF directory's width would be the last one met.
    TTiffBuilder tiff(false, 256);
    tiff.Directory(8, {{0x0100, kLong, 1, 100},
                       {0x8769, kLong, 1, 0x60},
                       {0x0100, kLong, 1, 200},
                       {0x014A, kLong, 1, 0x60},
                       {0x0101, kShort, 1, 50}})
        .Directory(0x60, {{0xA002, kShort, 1, 999}, {0xA005, kLong, 1, 8}, {0x8769, kLong, 1, 0x60}});
    const std::optional<TExifDirectoryWalk> walk = Walk(tiff.Bytes());
    ASSERT_TRUE(walk && walk->Width && walk->Height);
    EXPECT_EQ(walk->Width->Value, 200u);
    EXPECT_EQ(walk->Height->Value, 50u);
}

TEST(ExifDirectoryWalk, FollowsEveryDirectoryLinkButTheNextDirectoryAndGps) {
    TTiffBuilder tiff(true, 512);
    tiff.Directory(8, {{0x8825, kLong, 1, 0x100}, {0x014A, kLong, 2, 0x40}, {0x8769, kLong, 1, 0x80}}, 0x180)
        .Directory(0x48, {{0x0131, kAscii, 8, 0x1F0}})                               // first SubIFD
        .Directory(0x60, {{0x9003, kAscii, 20, 0x1C0}})                              // second SubIFD
        .Directory(0x80, {{0xA005, kLong, 1, 0xC0}})                                 // EXIF
        .Directory(0xC0, {{0xA002, kLong, 1, 1600}, {0xA003, kLong, 1, 1200}})       // interoperability
        .Directory(0x100, {{0x0132, kAscii, 20, 0x1A0}, {0x0131, kAscii, 8, 0x1E0}}) // GPS
        .Directory(0x180, {{0x0100, kLong, 1, 160}, {0x0101, kLong, 1, 120}});       // thumbnail
    std::vector<uint8_t> bytes = tiff.Bytes();
    const uint32_t subIfds[] = {0x48, 0x60};
    for (size_t i = 0; i < 2; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[0x40 + 4 * i + b] = uint8_t(subIfds[i] >> (8 * (3 - b)));

    const std::optional<TExifDirectoryWalk> walk = Walk(bytes);
    ASSERT_TRUE(walk);
    ASSERT_TRUE(walk->Software && walk->DateTimeOriginal && walk->Width && walk->Height);
    EXPECT_EQ(walk->Software->Offset, 0x1F0u);
    EXPECT_EQ(walk->Software->Size, 8u);
    EXPECT_EQ(walk->DateTimeOriginal->Offset, 0x1C0u);
    EXPECT_FALSE(walk->DateTime) << "GPS entries are not used";
    EXPECT_EQ(walk->Width->Value, 1600u) << "the thumbnail's directory is not walked";
    EXPECT_EQ(walk->Height->Value, 1200u);
}

TEST(ExifDirectoryWalk, SkipsDirectoriesAndValuesOutsideTheBlock) {
    TTiffBuilder tiff(false, 0x78 + 2 + 12 + 4);
    tiff.Directory(8,
                   {
                       {0x8769, kLong, 1, 0x7FFFFFF0},  // a directory far outside
                       {0xA005, kLong, 1, 0x78},        // a directory whose entries run past the end
                       {0x014A, kLong, 1, 0xFFFFFFFF},  // an offset at the very end of the range
                       {0x0131, kAscii, 40, 100},       // a value that starts inside and runs past the end
                       {0x0132, kAscii, 0xFFFFFFFF, 8}, // a size that overflows 32 bits
                       {0x9004, kAscii, 20, 90},        // a value wholly inside
                   })
        .Directory(0x78, {{0xA002, kLong, 1, 10}});
    std::vector<uint8_t> block = tiff.Bytes();
    block.resize(128); // the last directory's entry now runs past the end
    const std::optional<TExifDirectoryWalk> walk = Walk(block);
    ASSERT_TRUE(walk);
    EXPECT_FALSE(walk->Software);
    EXPECT_FALSE(walk->DateTime);
    EXPECT_FALSE(walk->Width);
    ASSERT_TRUE(walk->DateTimeDigitized);
    EXPECT_EQ(walk->DateTimeDigitized->Offset, 90u);
}

TEST(ExifDirectoryWalk, FirstDirectoryAtZeroMeansRightAfterTheHeader) {
    TTiffBuilder tiff(true, 64);
    tiff.FirstDirectory(0).Directory(8, {{0x0100, kShort, 1, 77}, {0x0101, kShort, 1, 55}});
    const std::optional<TExifDirectoryWalk> walk = Walk(tiff.Bytes());
    ASSERT_TRUE(walk && walk->Width);
    EXPECT_EQ(walk->Width->Value, 77u);
}

TEST(ExifDirectoryWalk, ALongChainOfDirectoriesEndsWithoutExhaustingTheStack) {
    // Each directory leads into the next: a hostile block can nest thousands deep.
    constexpr size_t kDirectories = 4000, kStride = 2 + 12 + 4;
    TTiffBuilder tiff(false, 8 + kDirectories * kStride + 32);
    for (size_t i = 0; i < kDirectories; ++i) {
        const size_t at = 8 + i * kStride;
        if (i + 1 < kDirectories)
            tiff.Directory(at, {{0x8769, kLong, 1, uint32_t(at + kStride)}});
        else
            tiff.Directory(at, {{0xA002, kLong, 1, 4321}});
    }
    const std::optional<TExifDirectoryWalk> walk = Walk(tiff.Bytes());
    ASSERT_TRUE(walk && walk->Width);
    EXPECT_EQ(walk->Width->Value, 4321u);
}

TEST(ExifDirectoryWalk, TheDateTextIsTheFirstRecordedOfTheThreeDates) {
    TTiffBuilder tiff(false, 160);
    tiff.Directory(8, {{0x9004, kAscii, 20, 0x40}, {0x9003, kAscii, 20, 0x60}})
        .Text(0x40, "2001:01:01 01:01:01")
        .Text(0x60, "2002:02:02 02:02:02");
    const std::optional<TExifDirectoryWalk> walk = Walk(tiff.Bytes());
    ASSERT_TRUE(walk);
    const std::span<const uint8_t> text = ExifDateText(tiff.Bytes(), *walk);
    EXPECT_EQ(std::string(text.begin(), text.end()), "2002:02:02 02:02:02");

    // A date whose 19 bytes would run past the end gives no text.
    TTiffBuilder shortDate(false, 0x40 + 10);
    shortDate.Directory(8, {{0x0132, kAscii, 10, 0x40}});
    const std::optional<TExifDirectoryWalk> cut = Walk(shortDate.Bytes());
    ASSERT_TRUE(cut && cut->DateTime);
    EXPECT_TRUE(ExifDateText(shortDate.Bytes(), *cut).empty());
}

TEST(ExifBlock, RemovingGpsDropsItsPointerAndClearsItsBytesMovingNothingElse) {
    constexpr uint16_t kMake = 0x010F, kSoftware = 0x0131, kGps = 0x8825, kRational = 5, kByte = 1;
    // IFD0 at 8 with Make, the GPS pointer and Software, then IFD1 at 0x90; the GPS directory at 0x40 with
    // its version in the entry and a latitude stored at 0x78.
    const auto camera = [&](bool bigEndian, bool withGps) {
        TTiffBuilder tiff(bigEndian, 160);
        std::vector<TEntry> first = {{kMake, kAscii, 6, 0x60}, {kSoftware, kAscii, 7, 0x70}};
        if (withGps) {
            first.insert(first.begin() + 1, TEntry{kGps, kLong, 1, 0x40});
            tiff.Directory(0x40, {{0x0000, kByte, 4, 0x02020000}, {0x0002, kRational, 3, 0x78}});
            tiff.Text(0x78, "48 deg 51' 30.24\" North");
        }
        tiff.Directory(8, first, 0x90).Text(0x60, "Phone").Text(0x70, "Camera").Directory(0x90, {});
        return ExifPayload(tiff.Bytes());
    };
    for (const bool bigEndian : {false, true}) {
        std::vector<uint8_t> payload = camera(bigEndian, true);
        TExifBlock block(payload);
        block.RemoveGps();
        EXPECT_EQ(payload, camera(bigEndian, false)) << (bigEndian ? "MM" : "II");
        block.SetSoftware("Lumora"); // the block walked again finds Software at its new entry
        EXPECT_EQ(TextAt(TiffOf(payload), 0x70, 7), std::string("Lumora\0", 7));
    }

    // A pointer out of the block, or back at IFD0, is dropped; nothing else is touched.
    constexpr uint16_t kOrientation = 0x0112;
    for (const uint32_t gpsOffset : {uint32_t(0xFFFFFF00), uint32_t(8)}) {
        TTiffBuilder tiff(false, 64), expected(false, 64);
        tiff.Directory(8, {{kGps, kLong, 1, gpsOffset}, {kOrientation, kShort, 1, 6}});
        expected.Directory(8, {{kOrientation, kShort, 1, 6}});
        std::vector<uint8_t> payload = ExifPayload(tiff.Bytes());
        TExifBlock(payload).RemoveGps();
        EXPECT_EQ(payload, ExifPayload(expected.Bytes())) << gpsOffset;
    }
}

TEST(ExifBlock, RemovingGpsFindsItsPointerInEveryDirectoryAReaderFollows) {
    constexpr uint16_t kMake = 0x010F, kExifPointer = 0x8769, kGps = 0x8825, kRational = 5, kByte = 1;
    constexpr uint16_t kUndefined = 7, kColorSpace = 0xA001, kCompression = 0x0103, kResolutionUnit = 0x0128;
    enum : int { kInFirst = 1, kInExif = 2, kInThumbnail = 4 };
    // IFD0 at 8 (Make, the EXIF pointer) linked to IFD1 at 0x60 (the thumbnail's), the EXIF directory at
    // 0x34, each with the GPS pointer second where `where` says; the GPS directory at 0x90 with a latitude
    // stored at 0xB0.
    const auto camera = [&](bool bigEndian, int where) {
        TTiffBuilder tiff(bigEndian, 0xD0);
        std::vector<TEntry> first = {{kMake, kAscii, 6, 0xC8}, {kExifPointer, kLong, 1, 0x34}};
        std::vector<TEntry> exif = {{0x9000, kUndefined, 4, 0x30323332}, {kColorSpace, kShort, 1, 1}};
        std::vector<TEntry> thumbnail = {{kCompression, kShort, 1, 6}, {kResolutionUnit, kShort, 1, 2}};
        for (const auto& [bit, directory] :
             {std::pair{kInFirst, &first}, std::pair{kInExif, &exif}, std::pair{kInThumbnail, &thumbnail}})
            if (where & bit) directory->insert(directory->begin() + 1, TEntry{kGps, kLong, 1, 0x90});
        if (where) {
            tiff.Directory(0x90, {{0x0000, kByte, 4, 0x02020000}, {0x0002, kRational, 3, 0xB0}});
            tiff.Text(0xB0, "48 deg 51' 30.24\" North");
        }
        tiff.Directory(8, first, 0x60).Directory(0x34, exif).Directory(0x60, thumbnail).Text(0xC8, "Phone");
        return ExifPayload(tiff.Bytes());
    };
    for (const bool bigEndian : {false, true})
        for (const int where : {int(kInExif), int(kInThumbnail), kInFirst | kInExif | kInThumbnail}) {
            std::vector<uint8_t> payload = camera(bigEndian, where);
            TExifBlock(payload).RemoveGps();
            EXPECT_EQ(payload, camera(bigEndian, 0)) << (bigEndian ? "MM " : "II ") << where;
        }

    // A GPS pointer in IFD1 that leads back to the EXIF directory is dropped; that directory stays whole.
    TTiffBuilder hostile(false, 0x80), expected(false, 0x80);
    for (TTiffBuilder* tiff : {&hostile, &expected})
        tiff->Directory(8, {{kExifPointer, kLong, 1, 0x34}}, 0x60)
            .Directory(0x34, {{kColorSpace, kShort, 1, 1}});
    hostile.Directory(0x60, {{kGps, kLong, 1, 0x34}, {kCompression, kShort, 1, 6}});
    expected.Directory(0x60, {{kCompression, kShort, 1, 6}});
    std::vector<uint8_t> payload = ExifPayload(hostile.Bytes());
    TExifBlock(payload).RemoveGps();
    EXPECT_EQ(payload, ExifPayload(expected.Bytes()));

    // Several pointers in one directory all go; the other entries keep their order.
    constexpr uint16_t kOrientation = 0x0112;
    TTiffBuilder repeated(true, 0xA0), kept(true, 0xA0);
    repeated.Directory(8,
                       {{kGps, kLong, 1, 0x80},
                        {kMake, kAscii, 4, 0x50505050},
                        {kGps, kLong, 1, 0x90},
                        {kGps, kLong, 1, 0x80},
                        {kOrientation, kShort, 1, 6},
                        {kGps, kLong, 1, 0}},
                       0x60);
    kept.Directory(8, {{kMake, kAscii, 4, 0x50505050}, {kOrientation, kShort, 1, 6}}, 0x60);
    for (TTiffBuilder* tiff : {&repeated, &kept})
        tiff->Directory(0x60, {});
    payload = ExifPayload(repeated.Bytes());
    TExifBlock(payload).RemoveGps();
    EXPECT_EQ(payload, ExifPayload(kept.Bytes()));
}
