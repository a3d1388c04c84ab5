/*
 * Places and draws a line of white text with a black shadow. Measuring and drawing both take their
 * font from WatermarkFont, so a position from WatermarkTextPos fits the text that
 * DrawWatermarkText draws there.
 */
#include "pipeline/drawing/WatermarkDrawing.h"

#include "pipeline/adjust/Watermark.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace lumora {

namespace {

// The design's character height in pixels, whose shadow lies one pixel off.
constexpr int kDesignCharacterPixels = 19;

} // namespace

QFont WatermarkFont(const TFont& font) {
    QFont result(QString::fromStdString(font.Name));
    // Half the divisor is added to round to the nearest pixel: 14 points give (14 * 96 + 36) / 72
    // = 19.
    result.setPixelSize((font.Size * kLogicalDotsPerInch + kPointsPerInch / 2) / kPointsPerInch);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

QPoint WatermarkTextPos(const TBitmap32& bitmap, const std::string& text, TWatermarkPlace place) {
    const QFontMetrics metrics(WatermarkFont(bitmap.Font));
    const int cx = metrics.horizontalAdvance(QString::fromStdString(text));
    const int cy = metrics.ascent() + metrics.descent();
    const int margin = bitmap.Font.Size / 2;
    const int left = margin;
    const int centre = bitmap.Width() / 2 - cx / 2;
    // In a bitmap 200 wide, a text 60 wide at 14 points has a margin of 7 and starts at 7, 70 or
    // 133. A text wider than the bitmap gets a negative start.
    const int right = bitmap.Width() - (margin + cx);
    const int bottom = bitmap.Height() - cy;
    switch (place) {
    case TWatermarkPlace::TopLeft:
        return {left, 0};
    case TWatermarkPlace::Top:
        return {centre, 0};
    case TWatermarkPlace::TopRight:
        return {right, 0};
    case TWatermarkPlace::BottomLeft:
        return {left, bottom};
    case TWatermarkPlace::Bottom:
        return {centre, bottom};
    case TWatermarkPlace::BottomRight:
        return {right, bottom};
    case TWatermarkPlace::Unknown:
        break;
    }
    return {0, 0};
}

void DrawWatermarkText(TBitmap32& bitmap, const std::string& text, QPoint point) {
    if (bitmap.Empty()) return;
    // Drawn straight into the bitmap's own pixels, whose layout is the image format's.
    QImage image(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                 qsizetype(bitmap.Width()) * 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(WatermarkFont(bitmap.Font));
    const QString line = QString::fromStdString(text);
    // The point is the text's top left corner, but drawText wants the baseline.
    const QPoint baseline = point + QPoint(0, painter.fontMetrics().ascent());
    // The shadow grows with the font: 1 pixel at 19, 2 at 38, and at least 1 below that. It is
    // drawn first so that the white text covers it.
    const int shadow = std::max(1, painter.font().pixelSize() / kDesignCharacterPixels);
    painter.setPen(QColor(Qt::black));
    painter.drawText(baseline + QPoint(shadow, shadow), line);
    painter.setPen(QColor(Qt::white));
    painter.drawText(baseline, line);
}

} // namespace lumora
