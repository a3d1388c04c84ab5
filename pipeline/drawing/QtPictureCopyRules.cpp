/*
 * Turns Qt's pictures and drawings into bitmaps with a settled alpha. A decoded picture is
 * converted to a 32-bit format and copied row by row; a drawing is made twice, and comparing the
 * two results tells the covered pixels from the others. The draw callback therefore has to draw
 * the same thing on both calls.
 */
#include "pipeline/drawing/QtPictureCopyRules.h"

#include "pipeline/core/LumoraError.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <string>

namespace lumora {

namespace {

// QImage's 32-bit formats keep each pixel as one native 0xAARRGGBB value: our layout exactly.
TBitmap32 CopyPixels(const QImage& image, bool forceOpaque) {
    TBitmap32 bitmap;
    bitmap.SetSize(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const TColor32*>(image.constScanLine(y));
        TColor32* dst = bitmap.ScanLine(y);
        if (forceOpaque)
            for (int x = 0; x < image.width(); ++x)
                dst[x] = src[x] | 0xFF000000u;
        else
            std::memcpy(dst, src, size_t(image.width()) * sizeof(TColor32));
    }
    return bitmap;
}

void DrawOver(QImage& canvas, TColor32 background, const std::function<void(QPainter&)>& draw) {
    canvas.fill(background);
    QPainter painter(&canvas);
    draw(painter);
}

} // namespace

TBitmap32 CopyDecodedBitmap(const QImage& picture) {
    if (picture.hasAlphaChannel()) return CopyPixels(picture.convertToFormat(QImage::Format_ARGB32), false);
    return CopyPixels(picture.convertToFormat(QImage::Format_RGB32), true);
}

TBitmap32 DrawOverWhiteAndRed(int width, int height, const std::function<void(QPainter&)>& draw) {
    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    // A QImage without pixels is null, so an empty size would otherwise be reported below as a
    // lack of memory.
    if (bitmap.Empty()) return bitmap;
    // Over an opaque background every pixel stays opaque, so the premultiplied format holds plain colours;
    // the drawing over white goes straight into the result's own pixels.
    QImage overWhite(reinterpret_cast<uchar*>(bitmap.Bits()), width, height, qsizetype(width) * 4,
                     QImage::Format_ARGB32_Premultiplied);
    QImage overRed(width, height, QImage::Format_ARGB32_Premultiplied);
    if (overRed.isNull())
        throw ELumoraError("Not enough memory to draw a " + std::to_string(width) + " x " +
                           std::to_string(height) + " picture");
    DrawOver(overWhite, Color32(255, 255, 255), draw);
    DrawOver(overRed, Color32(255, 0, 0), draw);
    for (int y = 0; y < height; ++y) {
        TColor32* result = bitmap.ScanLine(y);
        const auto* red = reinterpret_cast<const TColor32*>(overRed.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const TColor32 colour = result[x] & 0x00FFFFFFu;
            // Opaque blue comes out as 0000FF both times and becomes FF0000FF. An untouched pixel
            // is FFFFFF over white and FF0000 over red, so it becomes 00FFFFFF. A half-covered one
            // differs too and gets alpha 0, not a value in between.
            result[x] = colour == (red[x] & 0x00FFFFFFu) ? colour | 0xFF000000u : colour;
        }
    }
    return bitmap;
}

} // namespace lumora
