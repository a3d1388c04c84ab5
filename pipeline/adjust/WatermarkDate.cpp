#include "pipeline/adjust/WatermarkDate.h"

#include "pipeline/core/FileBytes.h"
#include "pipeline/core/FileHead.h"
#include "pipeline/core/FileTimes.h"
#include "pipeline/exif/ExifBlock.h"
#include "pipeline/exif/ExifSegments.h"
#include "pipeline/exif/SourceMetadata.h"
#include "pipeline/formats/PictureSignature.h"

#include <algorithm>

namespace lumora {

namespace {

// A TIFF file's header and the part after it that is searched for directories.
constexpr size_t kTiffHeadBytes = 8 + 256000;

std::optional<int> DecimalAt(std::span<const uint8_t> text, size_t from, size_t digits) {
    const std::span<const uint8_t> field = text.subspan(from, digits);
    if (!std::all_of(field.begin(), field.end(), [](uint8_t c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (const uint8_t c : field)
        value = value * 10 + (c - '0');
    return value;
}

// "YYYY:MM:DD HH:MM:SS", read from fixed places; the separators are not examined.
std::optional<QDateTime> ParseExifDateText(std::span<const uint8_t> text) {
    if (text.size() < 19) return std::nullopt;
    const auto year = DecimalAt(text, 0, 4), month = DecimalAt(text, 5, 2), day = DecimalAt(text, 8, 2);
    const auto hour = DecimalAt(text, 11, 2), minute = DecimalAt(text, 14, 2),
               second = DecimalAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *year < 1) return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDateTime> DateOfWalk(std::span<const uint8_t> tiff,
                                    const std::optional<TExifDirectoryWalk>& walk) {
    if (!walk) return std::nullopt;
    return ParseExifDateText(ExifDateText(tiff, *walk));
}

// An EXIF segment as TExifSegments keeps it.
std::optional<QDateTime> DateOfSegment(std::vector<uint8_t> segment) {
    if (segment.empty()) return std::nullopt;
    const TExifBlock block(std::span<uint8_t>(segment).subspan(2));
    return DateOfWalk(block.Tiff(), block.Walk());
}

} // namespace

std::optional<QDateTime> ReadPictureExifDate(const std::string& path) {
    // The format the bytes are, as the loader reads the picture: a JPEG renamed .png keeps its date.
    TFileHead file(path);
    const std::string format = PictureFormat(file.Head(kPictureSignatureBytes), path);
    if (format == "jpg") return DateOfSegment(ReadExifSegments(file).Exif);
    if (format == "tif" || format == "tiff" || format == "nef") {
        const std::span<const uint8_t> tiff = file.Head(kTiffHeadBytes);
        return DateOfWalk(tiff, WalkExifDirectories(tiff));
    }
    // Other containers (HEIF, WebP, PNG) keep EXIF inside; their metadata reader gives it as a JPEG segment.
    return DateOfSegment(ReadSourceMetadata(path).Exif);
}

QDateTime GetPictureDate(const std::string& path) {
    if (path.empty()) return QDateTime::currentDateTime();
    if (const std::optional<QDateTime> exifDate = ReadPictureExifDate(path)) return *exifDate;
    // Local time as it was on that date, daylight saving included, so the watermark shows the clock time
    // the file was made at.
    if (const auto created = GetFileCreationTime(path)) {
        const auto sinceEpoch =
            std::chrono::duration_cast<std::chrono::milliseconds>(created->time_since_epoch());
        return QDateTime::fromMSecsSinceEpoch(sinceEpoch.count());
    }
    return QDateTime::currentDateTime();
}

} // namespace lumora
