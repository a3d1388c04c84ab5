/*
 * Turns an icon's pixels into a bitmap by wrapping them in a QImage and drawing that over white
 * and over red. The wrapper borrows the icon's memory, so the icon must live until the drawing is
 * done.
 */
#include "pipeline/drawing/IconDrawing.h"

#include "pipeline/drawing/QtPictureCopyRules.h"

#include <QImage>
#include <QPainter>

namespace lumora {

namespace {

// The picture's own memory seen as a QImage of the same layout, without a copy.
QImage ImageOf(const TBitmap32& bitmap) {
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  qsizetype(bitmap.Width()) * 4, QImage::Format_ARGB32);
}

QImage ImageOf(const TWidePicture& picture) {
    // Four 16-bit samples make 8 bytes a pixel. Without alpha the fourth sample is ignored.
    return QImage(reinterpret_cast<const uchar*>(picture.Samples.data()), picture.Width, picture.Height,
                  qsizetype(picture.Width) * 8,
                  picture.Alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
}

} // namespace

TBitmap32 DrawIcon(const TIconPixels& icon) {
    const QImage image = std::visit([](const auto& picture) { return ImageOf(picture); }, icon);
    return DrawOverWhiteAndRed(image.width(), image.height(),
                               [&image](QPainter& painter) { painter.drawImage(0, 0, image); });
}

} // namespace lumora
