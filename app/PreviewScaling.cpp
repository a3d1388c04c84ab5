#include "app/PreviewScaling.h"

#include <algorithm>

namespace lumora {

QRect FitCentred(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    const double scale =
        std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const int width = std::max(1, int(picture.width() * scale));
    const int height = std::max(1, int(picture.height() * scale));
    return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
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
