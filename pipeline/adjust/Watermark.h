#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/OptionValues.h"

#include <QPoint>
#include <string>

namespace lumora {

// Text sizes are in points at 96 dots per inch, so every picture gets the same text whatever the screen.
inline constexpr int kPointsPerInch = 72;
inline constexpr int kLogicalDotsPerInch = 96;

// The design's watermark font size in points.
inline constexpr int kDesignWatermarkPoints = 14;

// The watermark's point size on a picture of that size: its character height the share (%) of the shorter
// side, at least one point; the design's 14 points when the share is 0.
int WatermarkPointSize(int width, int height, double share);

// The text is measured and drawn with Qt's fonts, by the drawing module (WatermarkDrawing); both fail with
// ELumoraError when the module is missing.

// The top-left corner of the text's cell for a place along the top or the bottom edge (left, centre, right),
// with a side margin of half the font's point size; (0, 0) for an unknown place.
QPoint GetWatermarkPos(const TBitmap32& bitmap, const std::string& text, TWatermarkPlace place);

// Draws the text (UTF-8) in the bitmap's font, white over a black shadow down and right, with no background,
// cut off at the picture's edges. The shadow lies one pixel off for the design's 19-pixel characters and
// grows with larger text, so that it still shows.
void DrawWatermark(TBitmap32& bitmap, const std::string& text, QPoint point);

} // namespace lumora
