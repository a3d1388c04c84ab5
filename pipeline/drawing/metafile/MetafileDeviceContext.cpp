/*
 * Plays GDI drawing calls onto a QPainter, holding between calls the state that GDI would hold.
 * Callers pass logical units; LogicalToPicture maps them to picture pixels, and painting starts
 * with ApplyTransform, which brings the painter's clip and transform in line with FState. After
 * BeginPath, lines and shapes collect in FPath until FillPath, SelectClipPath or AbortPath ends
 * the recording. The clip is kept in picture pixels, so a later change of mapping does not move
 * it. Painting is charged to FPaintBudget, which is only ever lowered here.
 */
#include "pipeline/drawing/metafile/MetafileDeviceContext.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

namespace {

// SaveDC beyond this depth is ignored, so a file cannot grow the saved states without bound.
constexpr size_t kMaxSavedStates = 1024;
// Text larger than this many picture pixels is drawn at this size: nothing real needs more.
constexpr double kMaxTextPixels = 8192;
// Clip shapes with more elements than this are not combined with another (a rectangle has 5).
constexpr int kMaxCombinedClipElements = 1024;
// The paint budget: this many coverings of the whole picture, plus a floor for small pictures. Real drawings
// stay far below it; each shape also costs a little for itself and for every point it has.
constexpr double kMaxOverdraw = 32;
constexpr double kMinimumPaintBudget = double(1 << 26);
constexpr double kCostPerShape = 64;
// GDI keeps device coordinates within 2^27; a shape mapped beyond that is not drawn. Qt would take minutes to
// flatten and clip a curve that a hostile transform has blown up to astronomical size.
constexpr double kMaxDeviceCoordinate = double(1 << 27);
// GDI's system font when a metafile selects none.
constexpr double kDefaultTextPixels = 16;

constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
// These are bit patterns that overlap: kTaCenter (6) contains kTaRight (2), and kTaBaseline (24)
// contains kTaBottom (8). The larger value must be compared in full, and before the smaller one is
// tested.
constexpr uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;

// The fixed sizes of the metric modes: a LoEnglish unit is 0.01 inch, hence 0.254 mm.
// LogicalToPicture handles the other modes before it gets here.
double MillimetresPerUnit(TMapMode mode) {
    switch (mode) {
    case TMapMode::LoMetric:
        return 0.1;
    case TMapMode::HiMetric:
        return 0.01;
    case TMapMode::LoEnglish:
        return 0.254;
    case TMapMode::HiEnglish:
        return 0.0254;
    case TMapMode::Twips:
        return 25.4 / 1440;
    default:
        return 1;
    }
}

// Covers only operations that need a source image; those that work without one are handled in
// DrawImage.
QPainter::CompositionMode RasterOpMode(uint32_t rasterOp) {
    switch (rasterOp) {
    case 0x00EE0086: // SRCPAINT
        return QPainter::RasterOp_SourceOrDestination;
    case 0x008800C6: // SRCAND
        return QPainter::RasterOp_SourceAndDestination;
    case 0x00660046: // SRCINVERT
        return QPainter::RasterOp_SourceXorDestination;
    case 0x00330008: // NOTSRCCOPY
        return QPainter::RasterOp_NotSource;
    default: // SRCCOPY and the operations we do not model
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// The painter must already be active, since its device's size sets the budget, and it must outlive
// this object. A 1000 by 1000 picture gets 32 * 1,000,000 + 67,108,864 = 99,108,864. The number of
// object slots is fixed here.
TMetafileDeviceContext::TMetafileDeviceContext(QPainter& painter, const QTransform& deviceToPicture,
                                               QSizeF pixelsPerMm, size_t objectSlots)
    : FPainter(painter), FDeviceToPicture(deviceToPicture), FPixelsPerMm(pixelsPerMm), FObjects(objectSlots),
      FPaintBudget(kMaxOverdraw * painter.device()->width() * painter.device()->height() +
                   kMinimumPaintBudget) {}

// One infinite, NaN or too distant edge is enough to reject the area.
bool TMetafileDeviceContext::WithinDeviceRange(const QRectF& pictureArea) {
    const auto within = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxDeviceCoordinate; };
    return within(pictureArea.left()) && within(pictureArea.right()) && within(pictureArea.top()) &&
           within(pictureArea.bottom());
}

// The upper bound used for charging: the part of the area inside the picture, without regard to
// the clip. A box from x = -50 to 50 and 10 high counts as 50 * 10 = 500, one wholly outside as 0.
double TMetafileDeviceContext::CoveredPixels(const QRectF& pictureArea) const {
    const QRectF covered = pictureArea.normalized().intersected(
        QRectF(0, 0, FPainter.device()->width(), FPainter.device()->height()));
    return covered.width() * covered.height();
}

// The object takes the lowest free slot, and that position is the index by which it is selected
// later. With slots 0 to 2 taken and 1 deleted, the next object lands in 1. When no slot is free
// the object is dropped.
void TMetafileDeviceContext::AddObject(TMetafileObject object) {
    for (std::optional<TMetafileObject>& slot : FObjects) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

// For callers that name the slot themselves: an earlier object there is replaced, and an index out
// of range is ignored.
void TMetafileDeviceContext::SetObject(uint32_t index, TMetafileObject object) {
    if (index < FObjects.size()) FObjects[index] = std::move(object);
}

// The object is copied into the state, so replacing or deleting its slot afterwards does not
// change what is drawn with. An empty slot or a bad index leaves the selection as it was.
void TMetafileDeviceContext::SelectObject(uint32_t index) {
    constexpr uint32_t kStockObjectFlag = 0x80000000u;
    // The top bit marks a stock object: 0x80000005 becomes stock index 5.
    if (index & kStockObjectFlag) {
        SelectStockObject(index & ~kStockObjectFlag);
        return;
    }
    if (index >= FObjects.size() || !FObjects[index]) return;
    if (const auto* pen = std::get_if<TMetafilePen>(&*FObjects[index]))
        FState.Pen = *pen;
    else if (const auto* brush = std::get_if<TMetafileBrush>(&*FObjects[index]))
        FState.Brush = *brush;
    else if (const auto* font = std::get_if<TMetafileFont>(&*FObjects[index]))
        FState.Font = *font;
}

// Maps GDI's stock numbers: 0 to 4 are solid brushes from white to black, 5 the null brush, 6 to 8
// the white, black and null pens, the rest fonts. Other numbers change nothing.
void TMetafileDeviceContext::SelectStockObject(uint32_t stockIndex) {
    constexpr int kBrushGreys[] = {255, 192, 128, 64, 0};
    if (stockIndex < std::size(kBrushGreys)) {
        const int grey = kBrushGreys[stockIndex];
        FState.Brush = TMetafileBrush{false, false, QBrush(QColor(grey, grey, grey))};
    } else if (stockIndex == 5) {
        FState.Brush = TMetafileBrush{true, false, QBrush()};
    } else if (stockIndex == 6 || stockIndex == 7) {
        FState.Pen = TMetafilePen{};
        FState.Pen.Color = stockIndex == 6 ? Qt::white : Qt::black;
    } else if (stockIndex == 8) {
        FState.Pen = TMetafilePen{};
        // 15 is GDI's default palette, which sits among the font numbers. The stock fonts all
        // become the same default font.
        FState.Pen.Null = true;
    } else if (stockIndex >= 10 && stockIndex <= 17 && stockIndex != 15) {
        FState.Font = TMetafileFont{};
    }
}

// Frees the slot for AddObject to use again; a copy already selected stays in force.
void TMetafileDeviceContext::DeleteObject(uint32_t index) {
    if (index < FObjects.size()) FObjects[index].reset();
}

// The copy takes the clip together with its version number, which is how ApplyTransform notices a
// restored clip.
void TMetafileDeviceContext::SaveState() {
    if (FSaved.size() < kMaxSavedStates) FSaved.push_back(FState);
}

// A negative number counts back from the newest state, a positive one from the oldest, starting at
// 1. With three saved, -1 gives index 2 and 1 gives index 0. Zero gives -1 and is ignored, like
// anything else out of range.
void TMetafileDeviceContext::RestoreState(int32_t which) {
    const int64_t index = which < 0 ? int64_t(FSaved.size()) + which : int64_t(which) - 1;
    if (index < 0 || index >= int64_t(FSaved.size())) return;
    FState = FSaved[size_t(index)];
    // The restored state goes too, along with those saved after it.
    FSaved.resize(size_t(index));
}

// LogicalToPicture divides by this extent, so a zero side must never get in. Negative sides are
// kept, because they flip the axis.
void TMetafileDeviceContext::SetWindowExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0) FState.WindowExt = ext;
}

// A zero side here would flatten the picture to a line and leave a transform that cannot be
// inverted.
void TMetafileDeviceContext::SetViewportExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0) FState.ViewportExt = ext;
}

// Text mode keeps a scale of 1, but the origins and the world transform apply in any mode. With
// window origin 100 and extent 1000, viewport origin 10 and extent 500, x = 300 becomes (300 -
// 100) * 0.5 + 10 = 110 device units.
QTransform TMetafileDeviceContext::LogicalToPicture() const {
    double sx = 1, sy = 1;
    switch (FState.MapMode) {
    case TMapMode::Text:
        break;
    case TMapMode::Isotropic:
    case TMapMode::Anisotropic:
        sx = FState.ViewportExt.width() / FState.WindowExt.width();
        sy = FState.ViewportExt.height() / FState.WindowExt.height();
        if (FState.MapMode == TMapMode::Isotropic) {
            // Both axes take the smaller scale but keep their own signs: 2 and -0.5 become 0.5 and
            // -0.5.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default: // the metric modes count y upwards
        sx = FPixelsPerMm.width() * MillimetresPerUnit(FState.MapMode);
        sy = -FPixelsPerMm.height() * MillimetresPerUnit(FState.MapMode);
    }
    const QTransform windowToViewport =
        QTransform::fromTranslate(-FState.WindowOrg.x(), -FState.WindowOrg.y()) *
        QTransform::fromScale(sx, sy) *
        QTransform::fromTranslate(FState.ViewportOrg.x(), FState.ViewportOrg.y());
    // Qt applies the left factor first: world, then window to viewport, then device to picture.
    // The order cannot be swapped.
    return FState.World * windowToViewport * FDeviceToPicture;
}

void TMetafileDeviceContext::ApplyTransform() {
    // Setting a clip makes the painter rasterise it, so it is set again only when it has changed.
    if (FAppliedClipVersion != FState.ClipVersion) {
        // The clip path is in picture pixels, so it must be set under the identity transform. The
        // drawing transform follows and does not move a clip already set.
        FPainter.setTransform(QTransform());
        if (FState.Clip)
            FPainter.setClipPath(*FState.Clip);
        else
            FPainter.setClipping(false);
        FAppliedClipVersion = FState.ClipVersion;
    }
    FPainter.setTransform(LogicalToPicture());
}

// The number comes from a counter that only grows, not from the state's own version. If version 3
// is saved, the clip then becomes 4 and the state is restored, 3 differs from the applied 4 and
// the old clip is set again.
void TMetafileDeviceContext::ReplaceClip(std::optional<QPainterPath> picturePath) {
    FState.Clip = std::move(picturePath);
    FState.ClipVersion = ++FClipVersions;
}

// Takes a path in picture pixels. No path at all removes the clip, whatever the mode; an unknown
// mode leaves it alone.
void TMetafileDeviceContext::SetClip(const std::optional<QPainterPath>& picturePath, int regionMode) {
    if (!picturePath || regionMode == kRgnCopy) {
        ReplaceClip(picturePath);
        return;
    }
    // Combining shapes costs far more than their size; past this the clip stays as it was, so a hostile
    // file shows more of its picture instead of stalling the program.
    if (picturePath->elementCount() > kMaxCombinedClipElements ||
        (FState.Clip && FState.Clip->elementCount() > kMaxCombinedClipElements))
        return;
    // With no clip set, the whole picture stands in for it, so that a difference has something to
    // cut from.
    QPainterPath everything;
    everything.addRect(
        QRectF(QPointF(0, 0), QSizeF(FPainter.device()->width(), FPainter.device()->height())));
    const QPainterPath current = FState.Clip.value_or(everything);
    switch (regionMode) {
    case kRgnAnd:
        ReplaceClip(current.intersected(*picturePath));
        break;
    case kRgnOr:
        ReplaceClip(current.united(*picturePath));
        break;
    case kRgnXor:
        ReplaceClip(current.subtracted(*picturePath).united(picturePath->subtracted(current)));
        break;
    case kRgnDiff:
        ReplaceClip(current.subtracted(*picturePath));
        break;
    default:
        break;
    }
}

// The rectangle is mapped as a path, so under a rotated world transform it stays a slanted shape
// and does not grow to its bounding box.
void TMetafileDeviceContext::IntersectClip(const QRectF& logical) {
    QPainterPath rect;
    rect.addRect(logical.normalized());
    SetClip(LogicalToPicture().map(rect), kRgnAnd);
}

void TMetafileDeviceContext::ExcludeClip(const QRectF& logical) {
    QPainterPath rect;
    rect.addRect(logical.normalized());
    SetClip(LogicalToPicture().map(rect), kRgnDiff);
}

// The width stays in logical units, as the painter's transform scales it. Paint deals with the
// null pen.
QPen TMetafileDeviceContext::CurrentPen() const {
    QPen pen(FState.Pen.Color);
    pen.setStyle(FState.Pen.Style);
    pen.setWidthF(FState.Pen.Width); // 0 is Qt's one-pixel cosmetic pen, as in GDI
    pen.setCapStyle(FState.Pen.Cap);
    pen.setJoinStyle(FState.Pen.Join);
    return pen;
}

// Takes the shape in logical units and charges for it before painting. A shape out of range is
// still charged its basic cost, so a long run of them is not free.
void TMetafileDeviceContext::Paint(const QPainterPath& shape, bool fill, bool stroke) {
    ApplyTransform();
    const QPainterPath onPicture = FPainter.transform().map(shape);
    // The box of the control points is cheap to get and never smaller than the curve itself.
    const QRectF bounds = onPicture.controlPointRect();
    FPaintBudget -= kCostPerShape + shape.elementCount();
    if (!WithinDeviceRange(bounds)) return;
    if (fill) FPaintBudget -= CoveredPixels(bounds);
    if (stroke) {
        // The extra pixel gives a pen of width 0 a cost as well.
        const double width = FPainter.transform().map(QLineF(0, 0, FState.Pen.Width, 0)).length() + 1;
        const double area = CoveredPixels(bounds.adjusted(-width, -width, width, width));
        const double length = onPicture.length() * width;
        // A stroke costs its length times its width, but no more than its box. A one-pixel
        // diagonal over 100 by 100 pixels costs about 141, not the 10,000 or so of the box.
        FPaintBudget -= std::isfinite(length) ? std::min(length, area) : area;
    }
    QPainterPath path = shape;
    path.setFillRule(FState.FillRule);
    if (fill && !FState.Brush.Null) {
        // The background colour goes under a hatch first, to show between its lines.
        if (FState.Brush.Hatched && FState.OpaqueBackground) FPainter.fillPath(path, FState.BackColor);
        QBrush brush = FState.Brush.Brush;
        if (brush.style() == Qt::TexturePattern) // patterns are laid in device pixels, whatever the mapping
            brush.setTransform(FPainter.transform().inverted());
        FPainter.fillPath(path, brush);
    }
    if (stroke && !FState.Pen.Null) FPainter.strokePath(path, CurrentPen());
}

// The position is kept up to date during recording too, because LineTo and PolylineTo start from
// it.
void TMetafileDeviceContext::MoveTo(QPointF to) {
    FState.Position = to;
    if (FRecordingPath) FPath.moveTo(to);
}

void TMetafileDeviceContext::LineTo(QPointF to) {
    if (FRecordingPath) {
        // An empty QPainterPath would start its line at (0, 0), so the current position is put in
        // first.
        if (FPath.elementCount() == 0) FPath.moveTo(FState.Position);
        FPath.lineTo(to);
    } else {
        QPainterPath line(FState.Position);
        line.lineTo(to);
        Paint(line, false, true);
    }
    FState.Position = to;
}

void TMetafileDeviceContext::PolylineTo(const QPolygonF& points, bool bezier) {
    QPainterPath path(FState.Position);
    if (FRecordingPath) {
        if (FPath.elementCount() == 0) FPath.moveTo(FState.Position);
        path = FPath;
    }
    if (bezier) {
        // Points are taken in threes, two controls and an end; with 7 points, two curves are drawn
        // and the last point is ignored.
        for (qsizetype i = 0; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
    } else {
        for (const QPointF& point : points)
            path.lineTo(point);
    }
    if (FRecordingPath)
        FPath = path;
    else
        Paint(path, false, true);
    // Taken from the path and not from the last point given, so leftover Bézier points do not move
    // the position.
    if (!points.isEmpty()) FState.Position = path.currentPosition();
}

void TMetafileDeviceContext::DrawOpenShape(const QPainterPath& shape) {
    if (FRecordingPath)
        FPath.addPath(shape);
    else
        Paint(shape, false, true);
}

// When recording, the shape is neither filled nor stroked yet; FillPath decides that for the whole
// path.
void TMetafileDeviceContext::DrawClosedShape(const QPainterPath& shape) {
    if (FRecordingPath)
        FPath.addPath(shape);
    else
        Paint(shape, true, true);
}

// Sets one picture pixel whatever the scale: (10.7, 3.2) fills pixel (10, 3). The painter is left
// without its transform, which the next ApplyTransform puts back.
void TMetafileDeviceContext::DrawPixel(QPointF at, const QColor& colour) {
    ApplyTransform();
    FPaintBudget -= kCostPerShape;
    const QPointF picturePoint = FPainter.transform().map(at);
    FPainter.setTransform(QTransform());
    FPainter.fillRect(QRectF(std::floor(picturePoint.x()), std::floor(picturePoint.y()), 1, 1), colour);
}

QPainterPath TMetafileDeviceContext::ArcPath(const QRectF& box, QPointF start, QPointF end, bool pie,
                                             bool chord) const {
    const QRectF ellipse = box.normalized();
    const double a = ellipse.width() / 2, b = ellipse.height() / 2;
    // A flat box has no arc, and the angles below divide by both half-axes.
    if (a <= 0 || b <= 0) return {};
    // GDI gives the ends as points on radial lines; Qt wants the ellipse's own angles (y up, degrees).
    const QPointF centre = ellipse.center();
    // Dividing by the half-axes turns the ellipse into a circle. In a box 200 by 100, a point 100
    // right of and 50 above the centre gives 45 degrees.
    const auto angleOf = [&](QPointF p) {
        return std::atan2(-(p.y() - centre.y()) / b, (p.x() - centre.x()) / a) * 180 / std::numbers::pi;
    };
    const double startAngle = angleOf(start);
    double sweep = std::fmod(angleOf(end) - startAngle, 360.0);
    // The sweep must have the sign of the drawing direction. From 90 to -90 it is -180, kept when
    // clockwise and turned into 180 otherwise. Equal ends give 0, which becomes a full turn.
    if (FState.ArcClockwise) {
        if (sweep >= 0) sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath path;
    if (pie) {
        path.moveTo(centre);
        path.arcTo(ellipse, startAngle, sweep);
        path.closeSubpath();
    } else {
        // Starts on the arc itself; arcTo alone would first draw a line from (0, 0).
        path.arcMoveTo(ellipse, startAngle);
        path.arcTo(ellipse, startAngle, sweep);
        if (chord) path.closeSubpath();
    }
    return path;
}

void TMetafileDeviceContext::BeginPath() {
    FRecordingPath = true;
    FPath = QPainterPath();
}

void TMetafileDeviceContext::AbortPath() {
    FRecordingPath = false;
    FPath = QPainterPath();
}

void TMetafileDeviceContext::CloseFigure() {
    if (FRecordingPath) FPath.closeSubpath();
}

// The path holds logical points, so it is painted with the mapping, pen and brush in force now,
// not those at the time of recording.
void TMetafileDeviceContext::FillPath(bool fill, bool stroke) {
    FRecordingPath = false;
    Paint(FPath, fill, stroke);
    FPath = QPainterPath();
}

// The recorded path is used up as a clip and is not painted; it is mapped here because SetClip
// wants picture pixels.
void TMetafileDeviceContext::SelectClipPath(int regionMode) {
    FRecordingPath = false;
    SetClip(LogicalToPicture().map(FPath), regionMode);
    FPath = QPainterPath();
}

// Finds the size and the offset from the reference point in picture pixels, then moves and turns
// the painter to the reference and draws there. Advances are in logical units; without them Qt's
// own spacing is used.
void TMetafileDeviceContext::DrawText(QPointF reference, const QString& text,
                                      const std::vector<double>& advances,
                                      const std::optional<TTextBox>& box) {
    ApplyTransform();
    const QTransform toPicture = FPainter.transform();
    if (FState.TextAlign & kTaUpdateCp) reference = FState.Position;
    // Text stays upright and unmirrored whatever the mapping, so it is laid out in picture pixels.
    const double xScale = std::hypot(toPicture.m11(), toPicture.m12());
    const double yScale = std::hypot(toPicture.m21(), toPicture.m22());
    QFont font;
    if (!FState.Font.Face.isEmpty()) font.setFamily(FState.Font.Face);
    double pixels = FState.Font.Height == 0 ? kDefaultTextPixels : std::abs(FState.Font.Height) * yScale;
    font.setPixelSize(std::max(1, int(std::min(pixels, kMaxTextPixels))));
    if (FState.Font.Height > 0) { // a cell height: ascent and descent together
        const QFontMetricsF cell(font);
        const double cellHeight = cell.ascent() + cell.descent();
        // Shrinks the font so that its cell gets the wanted height: if 20 pixels give a cell of
        // 25, the size becomes 20 * 20 / 25 = 16.
        if (cellHeight > 0) pixels = pixels * pixels / cellHeight;
        font.setPixelSize(std::max(1, int(std::min(pixels, kMaxTextPixels))));
    }
    font.setWeight(QFont::Weight(std::clamp(FState.Font.Weight == 0 ? 400 : FState.Font.Weight, 1, 1000)));
    font.setItalic(FState.Font.Italic);
    font.setUnderline(FState.Font.Underline);
    font.setStrikeOut(FState.Font.StrikeOut);
    const QFontMetricsF metrics(font);

    double width = 0;
    for (double advance : advances)
        width += advance * xScale;
    if (advances.empty()) width = metrics.horizontalAdvance(text);
    double x = 0, y = 0;
    if ((FState.TextAlign & kTaCenter) == kTaCenter)
        x -= width / 2;
    else if (FState.TextAlign & kTaRight)
        x -= width;
    // Qt draws from the baseline, so y moves it down by the ascent for a top reference, or up by
    // the descent for a bottom one.
    if ((FState.TextAlign & kTaBaseline) != kTaBaseline) // the reference is the top or the bottom of the cell
        y = (FState.TextAlign & kTaBottom) ? -metrics.descent() : metrics.ascent();

    FPainter.setTransform(QTransform());
    const bool opaqueBox = box && box->Opaque;
    if (opaqueBox) FPainter.fillRect(toPicture.mapRect(box->Rect.normalized()), FState.BackColor);
    if (box && box->Clipped) {
        // Narrows the state's clip for this text only; FState.Clip is not touched.
        FPainter.setClipRect(toPicture.mapRect(box->Rect.normalized()), Qt::IntersectClip);
        FAppliedClipVersion.reset(); // the next drawing needs the state's own clip back
    }
    // Escapement is in tenths of a degree anticlockwise while Qt turns clockwise, so 900 becomes a
    // rotation of -90.
    FPainter.setTransform(
        QTransform::fromTranslate(toPicture.map(reference).x(), toPicture.map(reference).y())
            .rotate(-FState.Font.Escapement / 10.0));
    // An opaque box has already painted the background; otherwise only the cell behind the text is
    // filled.
    if (!opaqueBox && FState.OpaqueBackground)
        FPainter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                          FState.BackColor);
    FPaintBudget -=
        kCostPerShape + text.size() +
        CoveredPixels(FPainter.transform().mapRect(QRectF(x, y - metrics.ascent(), width, metrics.height())));
    FPainter.setFont(font);
    FPainter.setPen(FState.TextColor);
    if (advances.empty()) {
        FPainter.drawText(QPointF(x, y), text);
    } else {
        double offset = 0;
        // Stops at the shorter of text and advances, so a short list leaves the remaining
        // characters undrawn.
        for (qsizetype i = 0; i < text.size() && size_t(i) < advances.size(); ++i) {
            FPainter.drawText(QPointF(x + offset, y), QString(text[i]));
            offset += advances[size_t(i)] * xScale;
        }
    }
    // The width goes back to logical units, as the position is logical: 50 pixels at scale 2 move
    // it by 25. A scale of zero would divide by zero.
    if ((FState.TextAlign & kTaUpdateCp) && xScale > 0)
        FState.Position = reference + QPointF(width / xScale, 0);
}

// A null image means an operation without a source, which fills the target by itself; a code not
// listed there draws nothing.
void TMetafileDeviceContext::DrawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                       uint32_t rasterOp) {
    constexpr uint32_t kBlackness = 0x00000042, kWhiteness = 0x00FF0062, kPatCopy = 0x00F00021;
    constexpr uint32_t kDstInvert = 0x00550009, kPatInvert = 0x005A0049;
    ApplyTransform();
    const QRectF box = target.normalized();
    FPaintBudget -= kCostPerShape + CoveredPixels(FPainter.transform().mapRect(box));
    if (!WithinDeviceRange(FPainter.transform().mapRect(box))) return;
    if (image.isNull()) {
        switch (rasterOp) {
        case kBlackness:
            FPainter.fillRect(box, Qt::black);
            break;
        case kWhiteness:
            FPainter.fillRect(box, Qt::white);
            break;
        case kPatCopy:
        case kPatInvert:
            if (!FState.Brush.Null) {
                if (rasterOp == kPatInvert)
                    FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                FPainter.fillRect(box, FState.Brush.Brush);
            }
            break;
        case kDstInvert:
            FPainter.setCompositionMode(QPainter::RasterOp_NotDestination);
            // The colour does not matter, as this mode only inverts what is already there.
            FPainter.fillRect(box, Qt::black);
            break;
        default:
            break;
        }
    } else {
        FPainter.setCompositionMode(RasterOpMode(rasterOp));
        FPainter.drawImage(box, image, source);
    }
    // The mode stays with the painter, and the other drawing methods rely on plain painting.
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace lumora
