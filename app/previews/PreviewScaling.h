#pragma once

#include "pipeline/core/Bitmap32.h"

#include <QImage>
#include <QRect>

namespace lumora {

// Where a picture of the given size is shown inside area: scaled to fit with its proportions kept, small
// pictures enlarged as well as large ones shrunk, centred. Empty when either size is empty.
QRect FitCentred(QSize picture, QSize area);

// The picture drawn with its own resampler into the size FitCentred gives for area, ready to draw at that
// place; a picture over three times that size on both sides is averaged down towards it first. Runs on any
// thread, so a worker prepares the view before handing the picture to a preview.
QImage RenderPreview(const TBitmap32& picture, QSize area);

} // namespace lumora
