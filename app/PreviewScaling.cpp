#include "app/PreviewScaling.h"

#include <algorithm>

namespace lumora {

QRect FitCentred(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    // Whole-number proportions, so that the side that fills the area fills it exactly.
    const qint64 width = picture.width(), height = picture.height();
    QSize fitted;
    if (width * area.height() >= height * area.width())
        fitted = {area.width(), int(std::max<qint64>(1, height * area.width() / width))};
    else
        fitted = {int(std::max<qint64>(1, width * area.height() / height)), area.height()};
    return {QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted};
}

QImage RenderPreview(const TBitmap32& picture, QSize area) {
    const QRect place = FitCentred({picture.Width(), picture.Height()}, area);
    if (place.isEmpty()) return {};
    // The pixels are ARGB words; the preview draws them opaque, as the picture's draw mode says.
    const QImage pixels(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                        picture.Width() * int(sizeof(TColor32)), QImage::Format_RGB32);
    // Qt's smooth scaling stands in for the picture's own resampler until the pipeline draws previews.
    return pixels.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace lumora
