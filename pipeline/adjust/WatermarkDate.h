#pragma once

#include <QDateTime>
#include <optional>
#include <string>

namespace lumora {

// The date a date watermark shows for the picture at path: its EXIF date, else the creation time of its
// file, else the current time (also for an empty path, when no picture is loaded). Never fails.
QDateTime GetPictureDate(const std::string& path);

// The picture's own date: DateTime, else DateTimeOriginal, else DateTimeDigitized, whichever is recorded
// first in that order; nothing when that one does not hold a real date and time. Read from the EXIF
// segment of a JPEG file, from the directories of a TIFF or NEF file, or from the EXIF a HEIF or WebP file
// holds, chosen by extension.
std::optional<QDateTime> ReadPictureExifDate(const std::string& path);

} // namespace lumora
