/*
 * Plays an enhanced metafile into a bitmap. ReadFrame takes the picture's size and the device
 * mapping from the header, then ForEachRecord walks the records and PlayRecord turns each into a
 * change of the device context's state or a drawing on it. Later records depend on the state,
 * objects and path left by earlier ones, so they must be played in file order. The whole walk runs
 * twice, once for each background. A field that does not fit its record raises an error that ends
 * that record alone, while an error in the header ends the decoding.
 */
#include "pipeline/drawing/metafile/EmfDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/drawing/QtPictureCopyRules.h"
#include "pipeline/drawing/metafile/MetafileDeviceContext.h"
#include "pipeline/drawing/metafile/MetafileDib.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace lumora {

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr double kScreenPixelsPerInch = 96;
constexpr double kHundredthsMmPerInch = 2540;
constexpr size_t kRecordHeaderBytes = 8;

// The values are the type numbers stored in the file. The 16-bit types from erPolyBezier16 to
// erPolyPolygon16 run in the same order as erPolyBezier to erPolyPolygon, which IsSixteenBit and
// PlayPoly rely on.
enum TEmfRecord : uint32_t {
    erHeader = 1,
    erPolyBezier = 2,
    erPolygon = 3,
    erPolyline = 4,
    erPolyBezierTo = 5,
    erPolylineTo = 6,
    erPolyPolyline = 7,
    erPolyPolygon = 8,
    erSetWindowExtEx = 9,
    erSetWindowOrgEx = 10,
    erSetViewportExtEx = 11,
    erSetViewportOrgEx = 12,
    erEof = 14,
    erSetPixelV = 15,
    erSetMapMode = 17,
    erSetBkMode = 18,
    erSetPolyFillMode = 19,
    erSetTextAlign = 22,
    erSetTextColor = 24,
    erSetBkColor = 25,
    erMoveToEx = 27,
    erExcludeClipRect = 29,
    erIntersectClipRect = 30,
    erScaleViewportExtEx = 31,
    erScaleWindowExtEx = 32,
    erSaveDc = 33,
    erRestoreDc = 34,
    erSetWorldTransform = 35,
    erModifyWorldTransform = 36,
    erSelectObject = 37,
    erCreatePen = 38,
    erCreateBrushIndirect = 39,
    erDeleteObject = 40,
    erAngleArc = 41,
    erEllipse = 42,
    erRectangle = 43,
    erRoundRect = 44,
    erArc = 45,
    erChord = 46,
    erPie = 47,
    erCreatePalette = 49,
    erLineTo = 54,
    erArcTo = 55,
    erSetArcDirection = 57,
    erBeginPath = 59,
    erEndPath = 60,
    erCloseFigure = 61,
    erFillPath = 62,
    erStrokeAndFillPath = 63,
    erStrokePath = 64,
    erSelectClipPath = 67,
    erAbortPath = 68,
    erExtSelectClipRgn = 75,
    erBitBlt = 76,
    erStretchBlt = 77,
    erSetDiBitsToDevice = 80,
    erStretchDiBits = 81,
    erExtCreateFontIndirectW = 82,
    erExtTextOutA = 83,
    erExtTextOutW = 84,
    erPolyBezier16 = 85,
    erPolygon16 = 86,
    erPolyline16 = 87,
    erPolyBezierTo16 = 88,
    erPolylineTo16 = 89,
    erPolyPolyline16 = 90,
    erPolyPolygon16 = 91,
    erCreateMonoBrush = 93,
    erCreateDibPatternBrushPt = 94,
    erExtCreatePen = 95,
};

// What the header settles before any record is played: the bitmap's size in pixels, the device's
// resolution, the mapping from device pixels to bitmap pixels and the number of objects announced.
struct TEmfFrame {
    int Width = 0;
    int Height = 0;
    QSizeF PixelsPerMm;
    QTransform DeviceToPicture;
    size_t ObjectCount = 0;
};

// Calls visit(type, record) for each record, header included, while it returns true, up to the end-of-file
// record. A record whose size is not a whole number of 32-bit words or points past the file ends the walk.
template <class TVisit> void ForEachRecord(std::span<const uint8_t> data, TVisit visit) {
    size_t at = 0;
    while (data.size() - at >= kRecordHeaderBytes) {
        TPictureBytes header(data.subspan(at, kRecordHeaderBytes), "EMF");
        const uint32_t type = header.U32LE();
        const uint32_t bytes = header.U32LE();
        // A size below 8 must end the walk, since a size of 0 would never move it on. No size
        // passes the bytes left, so the subtraction in the loop's condition cannot wrap.
        if (type == erEof || bytes < kRecordHeaderBytes || bytes % 4 != 0 || bytes > data.size() - at) return;
        if (!visit(type, data.subspan(at, bytes))) return;
        at += bytes;
    }
}

// Reads x in a statement of its own, because C++ leaves open the order in which a call's arguments
// are evaluated and two reads in one call could swap x and y.
QPointF PointL(TPictureBytes& in) {
    const int32_t x = in.S32LE();
    return QPointF(x, in.S32LE());
}

QSizeF SizeL(TPictureBytes& in) {
    const int32_t width = in.S32LE();
    return QSizeF(width, in.S32LE());
}

// Reads two corners as they stand. A rectangle with its corners swapped gets a negative width or
// height, so callers that need a proper one normalize it.
QRectF RectL(TPictureBytes& in) {
    const QPointF topLeft = PointL(in);
    return QRectF(topLeft, PointL(in));
}

float Float32(TPictureBytes& in) {
    return std::bit_cast<float>(in.U32LE());
}

// Compares the count with the bytes left before reserving memory, so a damaged count cannot ask
// for a huge allocation. Dividing the remaining bytes, rather than multiplying the count, keeps
// the test free of overflow.
QPolygonF Points(TPictureBytes& in, size_t count, bool sixteenBit) {
    const size_t pointBytes = sixteenBit ? 4 : 8;
    if (count > in.Remaining() / pointBytes) in.Fail("a record holds fewer points than it counts");
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        if (sixteenBit) {
            const int x = in.S16LE();
            points.append(QPointF(x, in.S16LE()));
        } else {
            points.append(PointL(in));
        }
    }
    return points;
}

bool IsSixteenBit(uint32_t type) {
    return type >= erPolyBezier16 && type <= erPolyPolygon16;
}

void PlayPoly(TMetafileDeviceContext& dc, uint32_t type, TPictureBytes& in) {
    const bool sixteenBit = IsSixteenBit(type);
    // Maps a 16-bit type to its 32-bit twin, so one switch serves both: erPolyline16 gives 87 - 85
    // + 2 = 4, which is erPolyline.
    const uint32_t base = sixteenBit ? type - erPolyBezier16 + erPolyBezier : type;
    in.Skip(16); // bounds
    const uint32_t count = in.U32LE();
    const QPolygonF points = Points(in, count, sixteenBit);
    QPainterPath path;
    switch (base) {
    case erPolyBezier:
        if (points.isEmpty()) return;
        path.moveTo(points[0]);
        // One start point is followed by three points for each curve. Points that do not complete
        // a curve are dropped: of 6 points, the first 4 make one curve and the last 2 are ignored.
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        dc.DrawOpenShape(path);
        break;
    case erPolygon:
        path.addPolygon(points);
        path.closeSubpath();
        dc.DrawClosedShape(path);
        break;
    case erPolyline:
        path.addPolygon(points);
        dc.DrawOpenShape(path);
        break;
    // The two types that remain continue from the current position, which the device context
    // keeps. The flag tells curves from straight lines.
    default:
        dc.PolylineTo(points, base == erPolyBezierTo);
    }
}

void PlayPolyPoly(TMetafileDeviceContext& dc, uint32_t type, TPictureBytes& in) {
    const bool sixteenBit = IsSixteenBit(type);
    in.Skip(16); // bounds
    const uint32_t polygons = in.U32LE();
    in.Skip(4); // total points
    // Checked before the vector is made, so its size is bounded by the record. The total of points
    // is not relied on: Points checks each polygon's count against what is left.
    if (polygons > in.Remaining() / 4) in.Fail("a record holds fewer polygons than it counts");
    std::vector<uint32_t> counts(polygons);
    for (uint32_t& count : counts)
        count = in.U32LE();
    QPainterPath path;
    const bool closed = type == erPolyPolygon || type == erPolyPolygon16;
    for (uint32_t count : counts) {
        path.addPolygon(Points(in, count, sixteenBit));
        if (closed) path.closeSubpath();
    }
    // All polygons go into one path and are drawn as one shape, so the fill rule acts across them
    // and an inner polygon can cut a hole in an outer one.
    if (closed)
        dc.DrawClosedShape(path);
    else
        dc.DrawOpenShape(path);
}

// Offsets count from the start of the record, header included, which is why the readers are built
// over the whole record. This moves the read position, so a caller must read its fixed fields
// first.
std::span<const uint8_t> Slice(TPictureBytes& record, uint32_t offset, uint32_t bytes) {
    record.Seek(offset);
    return record.Take(bytes);
}

TMetafileDib ReadDib(TPictureBytes& record, uint32_t offInfo, uint32_t infoBytes, uint32_t offBits,
                     uint32_t bitsBytes) {
    const std::span<const uint8_t> info = Slice(record, offInfo, infoBytes);
    return DecodeMetafileDib(info, Slice(record, offBits, bitsBytes));
}

void PlayBlit(TMetafileDeviceContext& dc, uint32_t type, TPictureBytes& in) {
    in.Skip(16); // bounds
    const QPointF targetAt = PointL(in);
    const QRectF target(targetAt, SizeL(in));
    const uint32_t rasterOp = in.U32LE();
    const QPointF sourceAt = PointL(in);
    in.Skip(24 + 4 + 4); // source transform, background colour, colour usage
    // Declarators in one declaration are evaluated from left to right, so these four reads follow
    // the file's order.
    const uint32_t offInfo = in.U32LE(), infoBytes = in.U32LE(), offBits = in.U32LE(), bitsBytes = in.U32LE();
    QSizeF sourceSize = target.size();
    // Only the stretching record carries a source size, right after the bitmap fields; the plain
    // one copies at the target's size. It has to be read before ReadDib moves the position.
    if (type == erStretchBlt) sourceSize = SizeL(in);
    // A blit may have no source bitmap, when its raster operation needs none. It still goes to
    // DrawImage, with a null image.
    if (infoBytes == 0) {
        dc.DrawImage(target, QImage(), QRectF(), rasterOp);
        return;
    }
    const TMetafileDib dib = ReadDib(in, offInfo, infoBytes, offBits, bitsBytes);
    dc.DrawImage(
        target, dib.Image,
        DibSourceRect(dib, sourceAt.x(), sourceAt.y(), sourceSize.width(), sourceSize.height(), false),
        rasterOp);
}

void PlayDiBits(TMetafileDeviceContext& dc, uint32_t type, TPictureBytes& in) {
    constexpr uint32_t kSrcCopy = 0x00CC0020;
    in.Skip(16); // bounds
    const QPointF targetAt = PointL(in);
    const QPointF sourceAt = PointL(in);
    const QSizeF sourceSize = SizeL(in);
    const uint32_t offInfo = in.U32LE(), infoBytes = in.U32LE(), offBits = in.U32LE(), bitsBytes = in.U32LE();
    in.Skip(4); // colour usage
    // The plain record has neither a raster operation nor a target size, so it copies the pixels
    // at the size of the source. The stretching record gives both, in this order.
    uint32_t rasterOp = kSrcCopy;
    QSizeF targetSize = sourceSize;
    if (type == erStretchDiBits) {
        rasterOp = in.U32LE();
        targetSize = SizeL(in);
    }
    const TMetafileDib dib = ReadDib(in, offInfo, infoBytes, offBits, bitsBytes);
    dc.DrawImage(
        QRectF(targetAt, targetSize), dib.Image,
        DibSourceRect(dib, sourceAt.x(), sourceAt.y(), sourceSize.width(), sourceSize.height(), true),
        rasterOp);
}

// Joins little-endian byte pairs: 41 00 becomes U+0041, the letter A. An odd last byte is ignored.
QString Utf16Text(std::span<const uint8_t> bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
    return text;
}

void PlayExtTextOut(TMetafileDeviceContext& dc, uint32_t type, TPictureBytes& in) {
    constexpr uint32_t kEtoOpaque = 2, kEtoClipped = 4, kEtoPdy = 0x2000;
    in.Skip(16 + 4 + 8); // bounds, graphics mode, scales
    const QPointF reference = PointL(in);
    const uint32_t count = in.U32LE();
    const uint32_t offString = in.U32LE();
    const uint32_t options = in.U32LE();
    const QRectF box = RectL(in);
    const uint32_t offAdvances = in.U32LE();
    const bool wide = type == erExtTextOutW;
    // Tested before the count is doubled for wide text: in a small record, a count such as
    // 0x80000001 fails here instead of wrapping round to 2 bytes.
    if (count > in.Size()) in.Fail("the text is longer than its record");
    const std::span<const uint8_t> bytes = Slice(in, offString, count * (wide ? 2 : 1));
    const QString text =
        wide ? Utf16Text(bytes)
             : QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(count));
    std::vector<double> advances;
    // With kEtoPdy each character has a horizontal and a vertical value, and only the horizontal
    // one is kept. Three characters then need 24 bytes instead of 12. When the values do not fit
    // in the record, the list stays empty and the text is still drawn.
    const uint32_t valuesPerChar = (options & kEtoPdy) ? 2 : 1;
    if (offAdvances != 0 && offAdvances <= in.Size() &&
        (in.Size() - offAdvances) / 4 / valuesPerChar >= count) {
        in.Seek(offAdvances);
        for (uint32_t i = 0; i < count; ++i) {
            advances.push_back(in.S32LE());
            in.Skip(4 * (valuesPerChar - 1));
        }
    }
    std::optional<TTextBox> textBox;
    // The box matters only when it is filled or clips the text, so without either option none is
    // passed on.
    if (options & (kEtoOpaque | kEtoClipped))
        textBox = TTextBox{box, (options & kEtoOpaque) != 0, (options & kEtoClipped) != 0};
    dc.DrawText(reference, text, advances, textBox);
}

TMetafileFont ReadFont(TPictureBytes& in) {
    TMetafileFont font;
    font.Height = in.S32LE();
    in.Skip(4); // average width
    font.Escapement = in.S32LE();
    in.Skip(4); // orientation
    font.Weight = in.S32LE();
    font.Italic = in.U8() != 0;
    font.Underline = in.U8() != 0;
    font.StrikeOut = in.U8() != 0;
    in.Skip(5); // character set, precisions, quality, pitch
    // The face name has room for 32 UTF-16 units, but a shorter record is accepted. The name ends
    // at the first zero; without one, indexOf gives -1 and left(-1) keeps the whole text.
    const QString face = Utf16Text(in.Take(std::min<size_t>(64, in.Remaining())));
    font.Face = face.left(face.indexOf(QChar(0)));
    return font;
}

TMetafilePen ReadExtPen(TPictureBytes& in) {
    constexpr uint32_t kPsGeometric = 0x00010000;
    constexpr uint32_t kBsNull = 1;
    in.Skip(16); // a pattern bitmap, which we do not draw with
    const uint32_t style = in.U32LE();
    const uint32_t width = in.U32LE();
    const uint32_t brushStyle = in.U32LE();
    // Only a geometric pen uses the stored width; any other pen is made with width 0.
    TMetafilePen pen = MakeMetafilePen(style, (style & kPsGeometric) ? width : 0, in.U32LE());
    if (brushStyle == kBsNull) pen.Null = true;
    return pen;
}

// Reads all six numbers before testing them, so the read position ends up behind the matrix even
// when it is refused. PlayModifyWorldTransform reads its mode from there. The result is empty if a
// number is infinite or not a number.
std::optional<QTransform> ReadTransform(TPictureBytes& in) {
    double m[6];
    for (double& value : m)
        value = Float32(in);
    for (double value : m)
        if (!std::isfinite(value)) return std::nullopt;
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Qt applies the left factor of a product first. With a world that doubles and a new transform
// that adds 10, x = 1 becomes 22 by left multiplication (1, 11, 22) and 12 by right multiplication
// (1, 2, 12). The identity mode ignores the matrix, so it works even with a damaged one; an
// unknown mode changes nothing.
void PlayModifyWorldTransform(TDeviceState& state, TPictureBytes& in) {
    constexpr uint32_t kIdentity = 1, kLeftMultiply = 2, kRightMultiply = 3, kSet = 4;
    const std::optional<QTransform> transform = ReadTransform(in);
    const uint32_t mode = in.U32LE();
    if (mode == kIdentity)
        state.World = QTransform();
    else if (!transform)
        return;
    else if (mode == kLeftMultiply)
        state.World = *transform * state.World;
    else if (mode == kRightMultiply)
        state.World = state.World * *transform;
    else if (mode == kSet)
        state.World = *transform;
}

void PlayExtSelectClipRgn(TMetafileDeviceContext& dc, TPictureBytes& in) {
    constexpr uint32_t kRgnCopy = 5;
    constexpr size_t kRegionHeaderBytes = 32;
    const uint32_t regionBytes = in.U32LE();
    const uint32_t mode = in.U32LE();
    // Data too short for a region header means no region. In copy mode that removes the clip; in
    // the other modes there is nothing to combine, so the clip stays.
    if (regionBytes < kRegionHeaderBytes) {
        if (mode == kRgnCopy) dc.SetClip(std::nullopt, int(kRgnCopy));
        return;
    }
    in.Skip(8); // header size, type
    const uint32_t count = in.U32LE();
    in.Skip(4 + 16); // region size, bounds
    if (count > in.Remaining() / 16) in.Fail("a region holds fewer rectangles than it counts");
    QPainterPath region;
    for (uint32_t i = 0; i < count; ++i)
        region.addRect(RectL(in).normalized());
    // Region rectangles are in device units.
    region.setFillRule(Qt::WindingFill); // rectangles that overlap add up, never cancel out
    // Since the rectangles are already in device units, only the device mapping is applied, not
    // the world transform or the window and viewport.
    dc.SetClip(dc.DeviceToPicture().map(region), int(mode));
}

QPainterPath ShapeOf(uint32_t type, TPictureBytes& in) {
    QPainterPath path;
    const QRectF box = RectL(in).normalized();
    if (type == erRectangle) {
        path.addRect(box);
    } else if (type == erEllipse) {
        path.addEllipse(box);
    } else {
        const QPointF corner = PointL(in);
        // The record gives the full width and height of the corner ellipse, while Qt wants radii:
        // a corner of 20 by 10 becomes 10 and 5.
        path.addRoundedRect(box, corner.x() / 2, corner.y() / 2);
    }
    return path;
}

// Plays one record, with the reader placed behind its type and size. Case by case, fields are read
// in file order, and skipped ones still have to be stepped over. Types without a case are ignored.
void PlayRecord(TMetafileDeviceContext& dc, uint32_t type, std::span<const uint8_t> record) {
    TPictureBytes in(record, "EMF");
    in.Skip(kRecordHeaderBytes);
    TDeviceState& state = dc.State();
    switch (type) {
    case erPolyBezier:
    case erPolygon:
    case erPolyline:
    case erPolyBezierTo:
    case erPolylineTo:
    case erPolyBezier16:
    case erPolygon16:
    case erPolyline16:
    case erPolyBezierTo16:
    case erPolylineTo16:
        PlayPoly(dc, type, in);
        break;
    case erPolyPolyline:
    case erPolyPolygon:
    case erPolyPolyline16:
    case erPolyPolygon16:
        PlayPolyPoly(dc, type, in);
        break;
    case erSetWindowExtEx: {
        const QPointF ext = PointL(in);
        dc.SetWindowExt(QSizeF(ext.x(), ext.y()));
        break;
    }
    case erSetWindowOrgEx:
        state.WindowOrg = PointL(in);
        break;
    case erSetViewportExtEx: {
        const QPointF ext = PointL(in);
        dc.SetViewportExt(QSizeF(ext.x(), ext.y()));
        break;
    }
    case erSetViewportOrgEx:
        state.ViewportOrg = PointL(in);
        break;
    case erScaleViewportExtEx:
    case erScaleWindowExtEx: {
        const double xNum = in.S32LE(), xDenom = in.S32LE(), yNum = in.S32LE(), yDenom = in.S32LE();
        // A zero denominator would make the extent infinite or undefined, so such a record is
        // ignored. Otherwise an extent of 1000 scaled by 1/2 becomes 500.
        if (xDenom == 0 || yDenom == 0) break;
        const QSizeF ext = type == erScaleWindowExtEx ? state.WindowExt : state.ViewportExt;
        const QSizeF scaled(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
        if (type == erScaleWindowExtEx)
            dc.SetWindowExt(scaled);
        else
            dc.SetViewportExt(scaled);
        break;
    }
    case erSetPixelV: {
        const QPointF at = PointL(in);
        dc.DrawPixel(at, MetafileColour(in.U32LE()));
        break;
    }
    case erSetMapMode: {
        const uint32_t mode = in.U32LE();
        // A mode outside the range is ignored and the current one stays, so the cast never yields
        // a value out of range.
        if (mode >= 1 && mode <= 8) state.MapMode = TMapMode(mode);
        break;
    }
    case erSetBkMode:
        state.OpaqueBackground = in.U32LE() == 2;
        break;
    case erSetPolyFillMode:
        state.FillRule = in.U32LE() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case erSetTextAlign:
        state.TextAlign = in.U32LE();
        break;
    case erSetTextColor:
        state.TextColor = MetafileColour(in.U32LE());
        break;
    case erSetBkColor:
        state.BackColor = MetafileColour(in.U32LE());
        break;
    case erMoveToEx:
        dc.MoveTo(PointL(in));
        break;
    case erLineTo:
        dc.LineTo(PointL(in));
        break;
    case erExcludeClipRect:
        dc.ExcludeClip(RectL(in));
        break;
    case erIntersectClipRect:
        dc.IntersectClip(RectL(in));
        break;
    case erSaveDc:
        dc.SaveState();
        break;
    case erRestoreDc:
        dc.RestoreState(in.S32LE());
        break;
    case erSetWorldTransform:
        if (const std::optional<QTransform> transform = ReadTransform(in)) state.World = *transform;
        break;
    case erModifyWorldTransform:
        PlayModifyWorldTransform(state, in);
        break;
    case erSelectObject:
        dc.SelectObject(in.U32LE());
        break;
    case erDeleteObject:
        dc.DeleteObject(in.U32LE());
        break;
    case erCreatePen: {
        // The object's index is read in its own statement: as an argument beside the other read,
        // it could be evaluated second and take the wrong field.
        const uint32_t index = in.U32LE();
        const uint32_t style = in.U32LE();
        const int32_t width = in.S32LE();
        // The width is stored as a point, whose y has no use here.
        in.Skip(4);
        dc.SetObject(index, MakeMetafilePen(style, width, in.U32LE()));
        break;
    }
    case erExtCreatePen: {
        const uint32_t index = in.U32LE();
        dc.SetObject(index, ReadExtPen(in));
        break;
    }
    case erCreateBrushIndirect: {
        const uint32_t index = in.U32LE();
        const uint32_t style = in.U32LE();
        const uint32_t colour = in.U32LE();
        dc.SetObject(index, MakeMetafileBrush(style, colour, in.U32LE()));
        break;
    }
    case erCreateMonoBrush:
    case erCreateDibPatternBrushPt: {
        const uint32_t index = in.U32LE();
        in.Skip(4); // colour usage
        const uint32_t offInfo = in.U32LE(), infoBytes = in.U32LE(), offBits = in.U32LE(),
                       bitsBytes = in.U32LE();
        dc.SetObject(index, MakePatternBrush(ReadDib(in, offInfo, infoBytes, offBits, bitsBytes).Image));
        break;
    }
    case erExtCreateFontIndirectW: {
        const uint32_t index = in.U32LE();
        dc.SetObject(index, ReadFont(in));
        break;
    }
    case erCreatePalette:
        // A palette is not used for drawing, but it is entered under its index like the other
        // objects.
        dc.SetObject(in.U32LE(), TMetafilePlaceholder{});
        break;
    case erRectangle:
    case erEllipse:
    case erRoundRect:
        dc.DrawClosedShape(ShapeOf(type, in));
        break;
    case erArc:
    case erChord:
    case erPie: {
        const QRectF box = RectL(in);
        const QPointF start = PointL(in);
        // The end point is the only read inside this call, so the order of evaluation does not
        // matter. For a plain arc both flags are false and the path stays open, to be stroked
        // without a fill.
        const QPainterPath path = dc.ArcPath(box, start, PointL(in), type == erPie, type == erChord);
        if (type == erArc)
            dc.DrawOpenShape(path);
        else
            dc.DrawClosedShape(path);
        break;
    }
    case erArcTo: {
        const QRectF box = RectL(in);
        const QPointF start = PointL(in);
        QPainterPath path(state.Position);
        // Joins the current position to the start of the arc with a straight line. The arc's end
        // then becomes the new position, from which the next record goes on.
        path.connectPath(dc.ArcPath(box, start, PointL(in), false, false));
        dc.DrawOpenShape(path);
        state.Position = path.currentPosition();
        break;
    }
    case erAngleArc: {
        const QPointF centre = PointL(in);
        const double radius = in.U32LE();
        const double startAngle = Float32(in), sweep = Float32(in);
        if (!std::isfinite(startAngle) || !std::isfinite(sweep)) break;
        QPainterPath path(state.Position);
        // Qt wants the circle's bounding box: a centre of 50, 50 and a radius of 20 give a square
        // from 30, 30 with sides of 40. arcTo itself adds the line from the current position to
        // the start of the arc.
        path.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), startAngle,
                   sweep);
        dc.DrawOpenShape(path);
        state.Position = path.currentPosition();
        break;
    }
    case erSetArcDirection:
        state.ArcClockwise = in.U32LE() == 2;
        break;
    case erBeginPath:
        dc.BeginPath();
        break;
    case erEndPath:
        dc.EndPath();
        break;
    case erCloseFigure:
        dc.CloseFigure();
        break;
    case erFillPath:
    case erStrokeAndFillPath:
    case erStrokePath:
        // The first flag asks for the fill and the second for the stroke: erFillPath gives true
        // and false, erStrokePath false and true, erStrokeAndFillPath true for both.
        dc.FillPath(type != erStrokePath, type != erFillPath);
        break;
    case erAbortPath:
        dc.AbortPath();
        break;
    case erSelectClipPath:
        dc.SelectClipPath(int(in.U32LE()));
        break;
    case erExtSelectClipRgn:
        PlayExtSelectClipRgn(dc, in);
        break;
    case erBitBlt:
    case erStretchBlt:
        PlayBlit(dc, type, in);
        break;
    case erSetDiBitsToDevice:
    case erStretchDiBits:
        PlayDiBits(dc, type, in);
        break;
    case erExtTextOutA:
    case erExtTextOutW:
        PlayExtTextOut(dc, type, in);
        break;
    default: // records we do not draw
        break;
    }
}

// Sizes the picture from the frame at 96 pixels per inch, whatever the device's own resolution.
// For a device of 1920 x 1080 pixels and 480 x 270 mm, that is 4 pixels per mm, a frame 2540 x
// 1270 wide and high covers 101.6 x 50.8 device pixels and gives a picture of 96 x 48.
// DeviceToPicture then scales by 96 / 101.6. Throws if the header is damaged or the size is empty
// or refused.
TEmfFrame ReadFrame(std::span<const uint8_t> data) {
    TPictureBytes in(data, "EMF");
    if (in.U32LE() != erHeader) in.Fail("the file does not start with an enhanced metafile header");
    in.Skip(4);                      // header size
    const QRectF bounds = RectL(in); // device pixels, inclusive
    const QRectF frame = RectL(in);  // hundredths of a millimetre, inclusive
    if (in.U32LE() != kEmfSignature) in.Fail("the header lacks the EMF signature");
    in.Skip(4 + 4 + 4); // version, bytes, records
    TEmfFrame result;
    result.ObjectCount = in.U16LE();
    in.Skip(2 + 4 + 4 + 4); // reserved, description, palette entries
    const QPointF devicePixels = PointL(in);
    const QPointF deviceMm = PointL(in);
    result.PixelsPerMm = QSizeF(kScreenPixelsPerInch / 25.4, kScreenPixelsPerInch / 25.4);
    // A device size that is zero or negative would give a useless resolution or a division by
    // zero, so 96 pixels per inch stays in force.
    if (devicePixels.x() > 0 && devicePixels.y() > 0 && deviceMm.x() > 0 && deviceMm.y() > 0)
        result.PixelsPerMm = QSizeF(devicePixels.x() / deviceMm.x(), devicePixels.y() / deviceMm.y());

    // The frame, in device pixels, is what the picture shows; an empty frame falls back to the bounds.
    QRectF shown(
        frame.left() * result.PixelsPerMm.width() / 100, frame.top() * result.PixelsPerMm.height() / 100,
        frame.width() * result.PixelsPerMm.width() / 100, frame.height() * result.PixelsPerMm.height() / 100);
    double width = frame.width() * kScreenPixelsPerInch / kHundredthsMmPerInch;
    double height = frame.height() * kScreenPixelsPerInch / kHundredthsMmPerInch;
    if (shown.width() <= 0 || shown.height() <= 0) {
        // The bounds include their last pixel: 0 to 99 is a width of 99 here and 100 pixels in
        // truth. The picture then has one pixel for each device pixel.
        shown = QRectF(bounds.topLeft(), bounds.size() + QSizeF(1, 1));
        width = shown.width();
        height = shown.height();
    }
    // Capped first, so a frame of absurd size cannot overflow the conversion to an integer.
    CheckPictureSize(int64_t(std::min(width, 1e9)), int64_t(std::min(height, 1e9)));
    // The fraction is cut off, so a frame smaller than one pixel ends as 0 and is refused below.
    result.Width = int(width);
    result.Height = int(height);
    if (result.Width <= 0 || result.Height <= 0) in.Fail("the header gives an empty picture size");
    // The shown area's corner is moved to the origin first and scaled after that. The scale uses
    // the whole-numbered size, so the area fills the bitmap exactly.
    result.DeviceToPicture =
        QTransform::fromTranslate(-shown.left(), -shown.top()) *
        QTransform::fromScale(result.Width / shown.width(), result.Height / shown.height());
    return result;
}

} // namespace

// Reads the header once, then plays the records for each of the two drawings. The device context
// is made inside the callback, so the second pass starts with fresh state and objects instead of
// those the first one left. Once the context reports its budget spent, the walk stops and what is
// already drawn is kept.
TBitmap32 DecodeEmf(std::span<const uint8_t> data) {
    const TEmfFrame frame = ReadFrame(data);
    return DrawOverWhiteAndRed(frame.Width, frame.Height, [&](QPainter& painter) {
        TMetafileDeviceContext dc(painter, frame.DeviceToPicture, frame.PixelsPerMm, frame.ObjectCount);
        ForEachRecord(data, [&](uint32_t type, std::span<const uint8_t> record) {
            try {
                PlayRecord(dc, type, record);
            } catch (const ELumoraError&) {
                // A damaged record draws nothing; the records after it still do.
            }
            return !dc.BudgetSpent();
        });
    });
}

} // namespace lumora
