#include "pipeline/drawing/QtImageDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstdlib>
#include <mutex>

namespace lumora {

namespace {

// Qt refuses pictures above its own allocation cap (256 MB by default); ours is the one that counts.
void RaiseQtAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        const uint64_t megabytes = MaxPicturePixels() * 8 / (1024 * 1024) + 1;
        QImageReader::setAllocationLimit(int(std::min<uint64_t>(megabytes, INT32_MAX)));
    });
}

// Qt's words for damaged data, "Unable to read image data", do not say what went wrong. Sizes beyond
// the limit were refused before reading, so damaged or cut-short data is what is left.
QString FailureReason(const QImageReader& reader) {
    if (reader.error() == QImageReader::InvalidDataError)
        return QStringLiteral("the data is damaged or cut short");
    return reader.errorString();
}

} // namespace

QImage DecodeWithQt(std::span<const uint8_t> data, const char* format) {
    RaiseQtAllocationLimit();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);

    // A bitmap whose rows run top-down declares a negative height; the picture is as tall either way.
    const QSize declared = reader.size();
    if (declared != QSize())
        CheckPictureSize(std::abs(int64_t(declared.width())), std::abs(int64_t(declared.height())));

    QImage image = reader.read();
    if (image.isNull())
        throw ELumoraError(QStringLiteral("Cannot decode the %1 picture: %2")
                               .arg(QString::fromLatin1(format).toUpper(), FailureReason(reader))
                               .toStdString());
    return image;
}

} // namespace lumora
