/*
 * Prepares the pictures a preview draws and works out which part of them shows at 1:1. Pans and
 * areas share one unit, the device pixel, which at 1:1 is also one picture pixel.
 */
#include "app/previews/PreviewPictures.h"

#include "pipeline/adjust/Resampling.h"

#include <algorithm>

namespace lumora {

namespace {

QSize SizeOf(const TSharedBitmap& picture) {
    return picture ? QSize(picture->Width(), picture->Height()) : QSize();
}

int ClampedAxis(int pan, int picture, int area) {
    // A picture of 100 in an area of 301 gives -100, the same margin FitCentred leaves for an
    // unscaled picture.
    if (picture <= area) return -(area - picture) / 2;
    return std::clamp(pan, 0, picture - area);
}

} // namespace

TPreviewPictures RenderPreviewPictures(TSharedBitmap shown, TSharedBitmap before, QSize area,
                                       TPreviewFit fit) {
    TPreviewPictures pictures{std::move(shown), std::move(before), {}, {}};
    if (pictures.Shown) pictures.ShownView = RenderPreview(*pictures.Shown, area, fit);
    if (pictures.Before) pictures.BeforeView = RenderPreview(*pictures.Before, area, fit);
    return pictures;
}

TSharedBitmap ResizedTo(const TSharedBitmap& picture, QSize size) {
    if (!picture || SizeOf(picture) == size) return picture;
    TBitmap32 resized;
    // The settings are copied before drawing, so the resized picture keeps those of its source.
    resized.AssignSettings(*picture);
    resized.SetSize(size.width(), size.height());
    DrawTo(*picture, resized);
    return std::make_shared<const TBitmap32>(std::move(resized));
}

QPoint ClampedPan(QPoint pan, QSize picture, QSize area) {
    return {ClampedAxis(pan.x(), picture.width(), area.width()),
            ClampedAxis(pan.y(), picture.height(), area.height())};
}

QPoint PanKeepingPoint(QPoint point, QSize picture, QSize area, TPreviewFit fit) {
    const QRect place = FitCentred(picture, area, fit);
    if (place.isEmpty()) return {};
    const QPoint inPlace = point - place.topLeft();
    // A picture 4000 wide fitted into 400 shows pixel 1000 at point 100, so the pan is 900. The
    // product is taken in 64 bits because it can exceed an int.
    const QPoint pixel(int(qint64(inPlace.x()) * picture.width() / place.width()),
                       int(qint64(inPlace.y()) * picture.height() / place.height()));
    return ClampedPan(pixel - point, picture, area);
}

} // namespace lumora
