/*
 * Checks which date a picture's watermark gets. ReadPictureExifDate yields the recorded date or
 * nothing; GetPictureDate falls back to the file's creation time and, when there is no file, to
 * the clock. The helpers build small TIFF structures with chosen date texts, bare or wrapped in a
 * JPEG, and write them to a temporary folder, so each case controls exactly what the reader finds.
 */
#include "pipeline/adjust/WatermarkDate.h"

#include "pipeline/core/FileTimes.h"
#include "tests/pipeline/ExifFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;
using namespace std::literals;
using TEntry = TTiffBuilder::TEntry;

namespace {

const QDateTime kExifDate(QDate(2008, 6, 15), QTime(15, 6, 42));

// A TIFF structure with the three dates, each left out when empty.
std::vector<uint8_t> DatedTiff(bool bigEndian, std::string_view dateTime, std::string_view original,
                               std::string_view digitized = {}) {
    TTiffBuilder tiff(bigEndian, 0x100);
    std::vector<TEntry> entries;
    const std::pair<uint16_t, std::string_view> dates[] = {
        {0x0132, dateTime}, {0x9003, original}, {0x9004, digitized}};
    // The texts lie behind the directory, which starts at 8 and with three entries takes 2 + 3 *
    // 12 + 4 = 42 bytes, well short of 0x80.
    uint32_t at = 0x80;
    for (const auto& [tag, text] : dates) {
        if (text.empty()) continue;
        // Type 2 is ASCII in TIFF, and the count of 20 is the 19 characters of the date plus the
        // closing zero. That is more than the 4 bytes an entry can hold, so the entry stores an
        // offset.
        entries.push_back({tag, 2, 20, at});
        tiff.Text(at, text);
        // Steps of 32 bytes keep the 20-byte texts apart; the third ends at 0xD4.
        at += 0x20;
    }
    tiff.Directory(8, entries);
    return tiff.Bytes();
}

std::vector<uint8_t> JpegWithExif(const std::vector<uint8_t>& tiff) {
    return JpegWith({JpegSegment(0xE0, Bytes("JFIF"sv)), JpegSegment(0xE1, ExifPayload(tiff))});
}

QDateTime CreationTimeOf(const std::string& path) {
    const auto created = GetFileCreationTime(path);
    EXPECT_TRUE(created) << path;
    // Cut to milliseconds, the resolution of QDateTime, so that it can be compared for equality
    // with the date under test.
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(created->time_since_epoch()).count());
}

} // namespace

TEST(WatermarkDate, TheFirstRecordedDateDecidesAndAnUnreadableOneFallsBackToTheFile) {
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Tiff;
        std::optional<QDateTime> Expected; // nothing: the file's creation time
    };
    // The 1999 dates are decoys: they would show up if a later tag won over an earlier one. In the
    // blank case a good DateTimeOriginal follows, yet the file's time is expected, because the
    // first recorded entry decides even when it cannot be read.
    const std::vector<TCase> cases = {
        {"DateTime", DatedTiff(false, "2008:06:15 15:06:42", "1999:01:01 00:00:00"), kExifDate},
        {"big-endian", DatedTiff(true, "2008:06:15 15:06:42", ""), kExifDate},
        {"DateTimeOriginal", DatedTiff(false, "", "2008:06:15 15:06:42", "1999:01:01 00:00:00"), kExifDate},
        {"DateTimeDigitized", DatedTiff(true, "", "", "2008:06:15 15:06:42"), kExifDate},
        {"other separators", DatedTiff(false, "2008-06-15T15.06.42", ""), kExifDate},
        {"blank DateTime", DatedTiff(false, "                   ", "2008:06:15 15:06:42"), std::nullopt},
        {"month 13", DatedTiff(false, "2008:13:15 15:06:42", ""), std::nullopt},
        {"30 February", DatedTiff(false, "2008:02:30 15:06:42", ""), std::nullopt},
        {"hour 24", DatedTiff(false, "2008:06:15 24:00:00", ""), std::nullopt},
        {"year 0", DatedTiff(false, "0000:06:15 15:06:42", ""), std::nullopt},
        {"signed number", DatedTiff(false, "2008:+6:15 15:06:42", ""), std::nullopt},
        {"no dates", DatedTiff(false, "", ""), std::nullopt},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        const std::string path = folder.Write(std::string(c.Name) + ".jpg", JpegWithExif(c.Tiff));
        // Both functions are checked, since the second alone could not tell a missing date from
        // one that happens to equal the file's time.
        EXPECT_EQ(ReadPictureExifDate(path), c.Expected) << c.Name;
        EXPECT_EQ(GetPictureDate(path), c.Expected.value_or(CreationTimeOf(path))) << c.Name;
    }
}

TEST(WatermarkDate, ThePhoneLayoutAndTheTiffFamilyGiveTheirDates) {
    TTempFolder folder;
    const std::vector<uint8_t> tiff = DatedTiff(true, "2008:06:15 15:06:42", "");
    // Three other segments stand before the Exif one, so the reader has to step over them by their
    // lengths instead of expecting Exif right behind the first segment.
    const std::vector<uint8_t> app6 = JpegSegment(0xE6, Bytes("gain map"sv));
    const std::string phone =
        folder.Write("phone.jpg", JpegWith({JpegSegment(0xE0, Bytes("JFIF"sv)), app6, app6, app6,
                                            JpegSegment(0xE1, ExifPayload(tiff))}));
    EXPECT_EQ(ReadPictureExifDate(phone), kExifDate);

    // The bytes choose the reader, as they choose the decoder: a renamed file keeps its date.
    for (const char* name : {"scan.tif", "scan.TIFF", "raw.nef", "scan.png", "scan.jpg"})
        EXPECT_EQ(ReadPictureExifDate(folder.Write(name, tiff)), kExifDate) << name;
    const std::vector<uint8_t> jpeg = JpegWithExif(tiff);
    for (const char* name : {"photo.png", "photo.heic", "photo.tif", "photo"})
        EXPECT_EQ(ReadPictureExifDate(folder.Write(name, jpeg)), kExifDate) << name;

    // Only the first 256,008 bytes of a TIFF file are searched.
    std::vector<uint8_t> farDate = tiff;
    farDate.resize(300000);
    // The text starts 10 bytes before the limit, at 255998, so its last 9 characters lie beyond
    // it: a text only partly in reach gives no date.
    const uint32_t textAt = 256008 - 10;
    std::copy_n("2008:06:15 15:06:42", 19, farDate.begin() + textAt);
    // Skips the header (8), the entry count (2), and the entry's tag, type and count (2 + 2 + 4)
    // to reach bytes 18 to 21, which become 00 03 E7 FE.
    for (int i = 0; i < 4; ++i) // DateTime's value offset, big-endian, in the first entry of IFD0
        farDate[8 + 2 + 8 + i] = uint8_t(textAt >> (8 * (3 - i)));
    EXPECT_FALSE(ReadPictureExifDate(folder.Write("far.tif", farDate)));
}

TEST(WatermarkDate, TheCameraSampleGivesItsDateTime) {
    const std::string sample = std::string(LUMORA_SAMPLES_DIR) + "/exif-org_sanyo-vpcsx550.jpg";
    EXPECT_EQ(GetPictureDate(sample), QDateTime(QDate(2000, 11, 18), QTime(21, 14, 19)));
}

TEST(WatermarkDate, WithoutADateTheFileThenTheClockGiveIt) {
    TTempFolder folder;
    // Two seconds of slack, for file systems that keep times more coarsely than the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // Only the start of a PNG signature, so there is no date to find, but the file does have a
    // creation time.
    const std::string png = folder.Write("picture.png", {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(GetPictureDate(png), CreationTimeOf(png));
    // Neither path names a file, so the date must lie between the start of the test and now.
    for (const std::string& path : {folder / "vanished.jpg", std::string()}) {
        const QDateTime date = GetPictureDate(path);
        EXPECT_GE(date, before) << path;
        EXPECT_LE(date, QDateTime::currentDateTime()) << path;
    }
    EXPECT_GE(CreationTimeOf(png), before);
}
