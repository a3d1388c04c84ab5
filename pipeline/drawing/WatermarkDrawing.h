#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <QFont>
#include <QPoint>
#include <string>

namespace lumora {

// The watermark's text drawn with Qt's fonts; the pipeline reaches it through Watermark.h.

// The bitmap's text font as the renderer takes it: the point size at 96 dots per inch (14 points give a
// 19-pixel character height).
QFont WatermarkFont(const TFont& font);

// What GetWatermarkPos gives, measured with the font.
QPoint WatermarkTextPos(const TBitmap32& bitmap, const std::string& text, TWatermarkPlace place);

// What DrawWatermark draws.
void DrawWatermarkText(TBitmap32& bitmap, const std::string& text, QPoint point);

} // namespace lumora
