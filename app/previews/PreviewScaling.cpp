#include "app/previews/PreviewScaling.h"

#include "pipeline/adjust/AreaAverage.h"
#include "pipeline/adjust/Resampling.h"

#include <algorithm>

namespace lumora {

QRect FitCentred(QSize picture, QSize area, TPreviewFit fit) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    if (fit == TPreviewFit::ShrinkOnly && picture.width() <= area.width() &&
        picture.height() <= area.height())
        return {QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2),
                picture};
    // Whole-number proportions, so that the side that fills the area fills it exactly.
    const qint64 width = picture.width(), height = picture.height();
    QSize fitted;
    if (width * area.height() >= height * area.width())
        fitted = {area.width(), int(std::max<qint64>(1, height * area.width() / width))};
    else
        fitted = {int(std::max<qint64>(1, width * area.height() / height)), area.height()};
    return {QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted};
}

QImage RenderPreview(const TBitmap32& picture, QSize area, TPreviewFit fit) {
    const QRect place = FitCentred({picture.Width(), picture.Height()}, area, fit);
    if (place.isEmpty()) return {};
    TBitmap32 view;
    view.SetSize(place.width(), place.height());
    // A photograph many times the preview's size is first averaged down to about three times it: one cheap
    // pass, after which the picture's own kernel has little left to do, and the preview looks the same.
    const int factor = std::min({picture.Width() / (3 * place.width()),
                                 picture.Height() / (3 * place.height()), kMaxAveragingFactor});
    if (factor >= 2)
        DrawTo(ShrinkByAveraging(picture, factor), view);
    else
        DrawTo(picture, view); // with the picture's own resampler
    // The pixels are ARGB words; the preview draws them opaque, as the picture's draw mode says.
    return QImage(reinterpret_cast<const uchar*>(view.Bits()), view.Width(), view.Height(),
                  view.Width() * int(sizeof(TColor32)), QImage::Format_RGB32)
        .copy();
}

QImage ImageOfPicture(const std::shared_ptr<const TBitmap32>& picture) {
    if (!picture || picture->Empty()) return {};
    using TKept = std::shared_ptr<const TBitmap32>;
    // The image's cleanup takes the picture's share back when the last copy of the image goes.
    return QImage(
        reinterpret_cast<const uchar*>(picture->Bits()), picture->Width(), picture->Height(),
        qsizetype(picture->Width()) * qsizetype(sizeof(TColor32)), QImage::Format_RGB32,
        [](void* kept) { std::unique_ptr<TKept>(static_cast<TKept*>(kept)); },
        std::make_unique<TKept>(picture).release());
}

} // namespace lumora
