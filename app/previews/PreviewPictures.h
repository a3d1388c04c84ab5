#pragma once

#include "app/previews/PreviewScaling.h"

#include <QImage>
#include <QPoint>
#include <QSize>

namespace lumora {

// What a preview draws: a picture, and for the destination preview the source at the same size, so that the
// two can be compared pixel for pixel; each with its view fitted to the preview's area in device pixels.
struct TPreviewPictures {
    TSharedBitmap Shown;
    TSharedBitmap Before; // null when there is nothing to compare with
    QImage ShownView;
    QImage BeforeView;
};

// Renders the views of shown and before for area (device pixels). Runs on any thread.
TPreviewPictures RenderPreviewPictures(TSharedBitmap shown, TSharedBitmap before, QSize area,
                                       TPreviewFit fit);

// picture drawn with its own resampler at size; picture itself when it has that size already.
TSharedBitmap ResizedTo(const TSharedBitmap& picture, QSize size);

// At 1:1 the preview shows the part of the picture that begins at a pan offset (picture pixels at the area's
// top-left corner). A side smaller than the area is centred (a negative offset); a larger one keeps the area
// covered.
QPoint ClampedPan(QPoint pan, QSize picture, QSize area);

// The pan at which the picture pixel that the fitted view shows at point (area pixels) stays under it at 1:1.
QPoint PanKeepingPoint(QPoint point, QSize picture, QSize area, TPreviewFit fit);

} // namespace lumora
