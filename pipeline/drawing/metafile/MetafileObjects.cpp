/*
 * Turns the style numbers, colours and hatches of metafile records into Qt pens and brushes.
 * Values without a case of their own fall back to a solid line, round caps and joins, or a plain
 * brush, so a record with an unusual style still gets an object.
 */
#include "pipeline/drawing/metafile/MetafileObjects.h"

#include <algorithm>

namespace lumora {

TMetafilePen MakeMetafilePen(uint32_t style, double width, uint32_t colorRef) {
    constexpr uint32_t kPsNull = 5;
    TMetafilePen pen;
    pen.Color = MetafileColour(colorRef);
    // Qt refuses widths from 32768 on; no picture needs a pen that wide.
    pen.Width = std::clamp(width, 0.0, 32767.0);
    // The low four bits choose the line, the two masks further down the cap and the join: 0x2201
    // gives dashes, flat caps and mitred joins.
    switch (style & 0x0F) {
    case 1:
        pen.Style = Qt::DashLine;
        break;
    case 2:
        pen.Style = Qt::DotLine;
        break;
    case 3:
        pen.Style = Qt::DashDotLine;
        break;
    case 4:
        pen.Style = Qt::DashDotDotLine;
        break;
    case kPsNull:
        pen.Null = true;
        break;
    default: // solid, inside frame, user styles
        pen.Style = Qt::SolidLine;
    }
    switch (style & 0x0F00) {
    case 0x0100:
        pen.Cap = Qt::SquareCap;
        break;
    case 0x0200:
        pen.Cap = Qt::FlatCap;
        break;
    default:
        pen.Cap = Qt::RoundCap;
    }
    switch (style & 0xF000) {
    case 0x1000:
        pen.Join = Qt::BevelJoin;
        break;
    case 0x2000:
        pen.Join = Qt::MiterJoin;
        break;
    default:
        pen.Join = Qt::RoundJoin;
    }
    return pen;
}

TMetafileBrush MakeMetafileBrush(uint32_t style, uint32_t colorRef, uint32_t hatch) {
    constexpr uint32_t kBsNull = 1;
    constexpr uint32_t kBsHatched = 2;
    constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                           Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    TMetafileBrush brush;
    if (style == kBsNull) {
        // The hatch number is the index into kHatches, so the order there matters: 2 gives
        // FDiagPattern, while 6 is past the end and gets a plain brush.
        brush.Null = true;
    } else if (style == kBsHatched && hatch < std::size(kHatches)) {
        brush.Hatched = true;
        brush.Brush = QBrush(MetafileColour(colorRef), kHatches[hatch]);
    } else {
        brush.Brush = QBrush(MetafileColour(colorRef));
    }
    return brush;
}

TMetafileBrush MakePatternBrush(const QImage& pattern) {
    TMetafileBrush brush;
    brush.Brush = QBrush(pattern);
    return brush;
}

} // namespace lumora
