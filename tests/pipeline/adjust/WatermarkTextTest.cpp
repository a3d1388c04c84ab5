/*
 * Compares whole watermark strings for each kind, date and locale tried here. Most checks go
 * through the Text helper, which fixes the custom text and turns a locale name into a QLocale. The
 * last test calls FormatWatermarkText directly, then GetWatermarkText, which takes the kind and
 * the typed text from job options.
 */
#include "pipeline/adjust/WatermarkText.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Hour 15 must come out as 3 pm and minute 6 as 06; the 42 seconds must show up in no expected
// text.
const QDateTime kAfternoon(QDate(2008, 6, 15), QTime(15, 6, 42));
const std::string kCustom = "自定义水印文本";

std::string Text(TWatermarkKind kind, const QDateTime& date, const char* locale) {
    return FormatWatermarkText(kind, kCustom, date, QLocale(QString::fromLatin1(locale)));
}

} // namespace

TEST(WatermarkText, EachKindInAnEnglishLocale) {
    struct TCase {
        TWatermarkKind Kind;
        std::string Expected;
    };
    for (const TCase& c : {
             TCase{TWatermarkKind::LongDate, "June 15, 2008"},
             TCase{TWatermarkKind::Date, "Jun 15, 2008"},
             TCase{TWatermarkKind::ShortDate, "6/15/08"},
             TCase{TWatermarkKind::DateTime, "Jun 15, 2008, 3:06 pm"},
             TCase{TWatermarkKind::ShortDateTime, "6/15/08, 3:06 pm"},
             TCase{TWatermarkKind::CustomText, kCustom},
             TCase{TWatermarkKind::Unknown, "WATERMARK"},
         })
        EXPECT_EQ(Text(c.Kind, kAfternoon, "en_US"), c.Expected) << int(c.Kind);
}

// Hour 0 reads 12 am and hour 12 reads 12 pm, while 23:05 becomes 11:05 pm. The day is padded in
// Date (Jan 02) but not in ShortDate (1/2/01), and LongDate pads the year to four digits, so 987
// gives 0987.
TEST(WatermarkText, TheTwelveHourClockAndPaddedFields) {
    struct TCase {
        QDateTime Date;
        TWatermarkKind Kind;
        std::string Expected;
    };
    for (const TCase& c : {
             TCase{QDateTime(QDate(2008, 6, 15), QTime(0, 0)), TWatermarkKind::DateTime,
                   "Jun 15, 2008, 12:00 am"},
             TCase{QDateTime(QDate(2008, 6, 15), QTime(12, 0)), TWatermarkKind::ShortDateTime,
                   "6/15/08, 12:00 pm"},
             TCase{QDateTime(QDate(2008, 6, 15), QTime(11, 59)), TWatermarkKind::ShortDateTime,
                   "6/15/08, 11:59 am"},
             TCase{QDateTime(QDate(2008, 6, 15), QTime(23, 5)), TWatermarkKind::ShortDateTime,
                   "6/15/08, 11:05 pm"},
             TCase{QDateTime(QDate(2001, 1, 2), QTime(1, 2)), TWatermarkKind::Date, "Jan 02, 2001"},
             TCase{QDateTime(QDate(2001, 1, 2), QTime(1, 2)), TWatermarkKind::ShortDate, "1/2/01"},
             TCase{QDateTime(QDate(987, 12, 31), QTime(1, 2)), TWatermarkKind::LongDate, "December 31, 0987"},
         })
        EXPECT_EQ(Text(c.Kind, c.Date, "en_US"), c.Expected) << c.Expected;
}

TEST(WatermarkText, MonthNamesAndSeparatorsComeFromTheLocale) {
    // The order month, day, year stays the same in every locale tried; only the separators and
    // month names change.
    EXPECT_EQ(Text(TWatermarkKind::ShortDate, kAfternoon, "de_DE"), "6.15.08");
    EXPECT_EQ(Text(TWatermarkKind::ShortDateTime, kAfternoon, "fi_FI"), "6.15.08, 3.06 pm");
    EXPECT_EQ(Text(TWatermarkKind::LongDate, kAfternoon, "de_DE"), "Juni 15, 2008");
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The expected month name is asked of Qt, so this check follows its locale data; the last
    // check pins the characters themselves.
    EXPECT_EQ(FormatWatermarkText(TWatermarkKind::LongDate, kCustom, kAfternoon, chinese),
              chinese.standaloneMonthName(6, QLocale::LongFormat).toStdString() + " 15, 2008");
    EXPECT_NE(Text(TWatermarkKind::LongDate, kAfternoon, "zh_CN").find("六月"), std::string::npos);
}

TEST(WatermarkText, TheCustomTextIsUsedAsTypedEvenWhenEmpty) {
    // Outer spaces must not be trimmed, and an empty text must not fall back to another one.
    for (const std::string& typed : {std::string(), std::string("  © 2008 Ünïcode  ")})
        EXPECT_EQ(FormatWatermarkText(TWatermarkKind::CustomText, typed, kAfternoon, QLocale::c()), typed);
    TJobOptions options;
    options.WatermarkKind = TWatermarkKind::CustomText;
    options.CustomWatermark = "typed";
    EXPECT_EQ(GetWatermarkText(options, "/no/such/picture.jpg"), "typed");
}
