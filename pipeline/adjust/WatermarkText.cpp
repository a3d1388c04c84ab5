/*
 * Turns a watermark kind into the text to draw. A date kind selects a pattern, which a small
 * writer expands element by element with the locale's month names and separators; custom text
 * passes through unchanged, and other kinds get a fallback. The picture's date is looked up first,
 * and only when the kind needs one.
 */
#include "pipeline/adjust/WatermarkText.h"

#include "pipeline/adjust/WatermarkDate.h"

#include <string_view>

namespace lumora {

namespace {

constexpr std::string_view kDatePatterns[] = {
    "mmmm dd, yyyy", "mmm dd, yyyy", "m/d/yy", "mmm dd, yyyy, h:nn am/pm", "m/d/yy, h:nn am/pm",
};

// The date kinds come first, in the order of their patterns.
bool IsDateKind(TWatermarkKind kind) {
    // The kind's number is also the index into kDatePatterns, so the enum and the array must keep
    // the same order.
    return int(kind) < int(std::size(kDatePatterns));
}

// The first separator character of a locale's date or time format (letters are fields, quotes enclose
// literal text).
QString SeparatorOf(const QString& format, const QString& fallback) {
    // A short format such as dd.MM.yy yields a full stop; spaces are skipped, so a format
    // separated only by them ends at the fallback.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

QString Padded(int value, int digits) {
    return QString::number(value).rightJustified(digits, u'0');
}

class TDatePatternWriter {
  public:
    TDatePatternWriter(const QDateTime& dateTime, const QLocale& locale)
        : FDate(dateTime.date()), FTime(dateTime.time()), FLocale(locale),
          FDateSeparator(SeparatorOf(locale.dateFormat(QLocale::ShortFormat), "/")),
          FTimeSeparator(SeparatorOf(locale.timeFormat(QLocale::ShortFormat), ":")) {}

    QString Write(std::string_view pattern) const {
        QString out;
        // Each element takes at least one character, so the loop ends, and Element is never given
        // an empty pattern.
        while (!pattern.empty()) {
            const auto [text, used] = Element(pattern);
            out += text;
            pattern.remove_prefix(used);
        }
        return out;
    }

  private:
    // The text of the element the pattern starts with, and how many pattern characters it takes.
    std::pair<QString, size_t> Element(std::string_view pattern) const {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = FTime.hour() % 12 == 0 ? 12 : FTime.hour() % 12;
        // Longer runs are tested before their shorter prefixes; with "m" first, "mmmm" would come
        // out as four month numbers.
        if (pattern.starts_with("mmmm"))
            return {FLocale.standaloneMonthName(FDate.month(), QLocale::LongFormat), 4};
        if (pattern.starts_with("mmm"))
            return {FLocale.standaloneMonthName(FDate.month(), QLocale::ShortFormat), 3};
        if (pattern.starts_with("m")) return {QString::number(FDate.month()), 1};
        if (pattern.starts_with("dd")) return {Padded(FDate.day(), 2), 2};
        if (pattern.starts_with("d")) return {QString::number(FDate.day()), 1};
        if (pattern.starts_with("yyyy")) return {Padded(FDate.year(), 4), 4};
        if (pattern.starts_with("yy")) return {Padded(FDate.year() % 100, 2), 2};
        if (pattern.starts_with("h")) return {QString::number(hour12), 1};
        if (pattern.starts_with("nn")) return {Padded(FTime.minute(), 2), 2};
        // Taken whole, so its slash is not replaced by the locale's date separator.
        if (pattern.starts_with("am/pm")) return {FTime.hour() < 12 ? "am" : "pm", 5};
        if (pattern.starts_with("/")) return {FDateSeparator, 1};
        if (pattern.starts_with(":")) return {FTimeSeparator, 1};
        return {QString(QChar(pattern.front())), 1};
    }

    QDate FDate;
    QTime FTime;
    // Held by reference, so the locale must outlive the writer; here both last until the
    // formatting expression ends.
    const QLocale& FLocale;
    QString FDateSeparator;
    QString FTimeSeparator;
};

} // namespace

std::string FormatWatermarkText(TWatermarkKind kind, const std::string& customText, const QDateTime& date,
                                const QLocale& locale) {
    if (IsDateKind(kind))
        return TDatePatternWriter(date, locale).Write(kDatePatterns[size_t(kind)]).toStdString();
    if (kind == TWatermarkKind::CustomText) return customText;
    return kFallbackWatermark;
}

std::string GetWatermarkText(const TJobOptions& options, const std::string& picturePath) {
    const TWatermarkKind kind = options.WatermarkKind;
    // Other kinds get a null date, which the formatter ignores, and so avoid reading the picture
    // file.
    const QDateTime date = IsDateKind(kind) ? GetPictureDate(picturePath) : QDateTime();
    return FormatWatermarkText(kind, options.CustomWatermark, date, QLocale::system());
}

} // namespace lumora
