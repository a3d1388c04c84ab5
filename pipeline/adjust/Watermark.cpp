/*
 * Works out the watermark's point size from the picture's shorter side, and leaves measuring and
 * drawing the text to the drawing module.
 */
#include "pipeline/adjust/Watermark.h"

#include "pipeline/formats/DrawingModule.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

const char* const kWatermarkWork = "The watermark";

} // namespace

int WatermarkPointSize(int width, int height, double share) {
    if (share <= 0) return kDesignWatermarkPoints;
    // On a 1600 x 1200 picture a share of 4 gives 48 pixels, then 48 * 72 / 96 = 36 points.
    const double pixels = share / 100 * std::min(width, height);
    return std::max(1, int(std::lround(pixels * kPointsPerInch / kLogicalDotsPerInch)));
}

QPoint GetWatermarkPos(const TBitmap32& bitmap, const std::string& text, TWatermarkPlace place) {
    return DrawingModule(kWatermarkWork).WatermarkTextPos(bitmap, text, place);
}

void DrawWatermark(TBitmap32& bitmap, const std::string& text, QPoint point) {
    DrawingModule(kWatermarkWork).DrawWatermarkText(bitmap, text, point);
}

} // namespace lumora
