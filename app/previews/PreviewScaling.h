#pragma once

#include "pipeline/core/Bitmap32.h"

#include <QImage>
#include <QRect>
#include <memory>

namespace lumora {

// Whether a picture smaller than its preview is enlarged to fill it. A result is shown no larger than it is
// written, so a small custom size looks small.
enum class TPreviewFit { ShrinkOrEnlarge, ShrinkOnly };

// Where a picture of the given size is shown inside area: scaled to fit with its proportions kept, centred;
// small pictures are enlarged too unless fit says ShrinkOnly. Empty when either size is empty.
QRect FitCentred(QSize picture, QSize area, TPreviewFit fit = TPreviewFit::ShrinkOrEnlarge);

// The picture drawn with its own resampler into the size FitCentred gives for area, ready to draw at that
// place; a picture over three times that size on both sides is averaged down towards it first. Runs on any
// thread, so a worker prepares the view before handing the picture to a preview.
QImage RenderPreview(const TBitmap32& picture, QSize area, TPreviewFit fit = TPreviewFit::ShrinkOrEnlarge);

// The picture's pixels as an opaque image, without a copy: the image keeps the picture alive.
QImage ImageOfPicture(const std::shared_ptr<const TBitmap32>& picture);

} // namespace lumora
