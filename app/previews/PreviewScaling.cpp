#include "app/previews/PreviewScaling.h"

#include "pipeline/adjust/AreaAverage.h"
#include "pipeline/adjust/Resampling.h"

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
    TBitmap32 view;
    view.SetSize(place.width(), place.height());
    // A photograph many times the preview's size is first averaged down to about three times it: one cheap
    // pass, after which the picture's own kernel has little left to do, and the preview looks the same.
    const int factor = std::min({picture.Width() / (3 * place.width()), picture.Height() / (3 * place.height()),
                                 kMaxAveragingFactor});
    if (factor >= 2)
        DrawTo(ShrinkByAveraging(picture, factor), view);
    else
        DrawTo(picture, view); // with the picture's own resampler
    // The pixels are ARGB words; the preview draws them opaque, as the picture's draw mode says.
    return QImage(reinterpret_cast<const uchar*>(view.Bits()), view.Width(), view.Height(),
                  view.Width() * int(sizeof(TColor32)), QImage::Format_RGB32)
        .copy();
}

} // namespace lumora
