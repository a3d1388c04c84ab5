/*
 * Decodes a Windows metafile by finding the picture's size first and then playing its records onto
 * a painter. The size comes from the placeable header, from the first window extent, or from a
 * trial run that records what would be drawn. Both the search for a window and the playing walk
 * the records with the same loop, so they stop at the same damaged or final record. While playing,
 * each record is read in its stored parameter order and passed on to one device context, which
 * carries the mapping, the selected objects and the clip from record to record.
 */
#include "pipeline/drawing/metafile/WmfDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/drawing/QtPictureCopyRules.h"
#include "pipeline/drawing/metafile/MetafileDeviceContext.h"
#include "pipeline/drawing/metafile/MetafileDib.h"
#include "pipeline/formats/PictureBytes.h"

#include <QPicture>
#include <algorithm>
#include <optional>

namespace lumora {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr double kScreenPixelsPerInch = 96;
// A 32-bit length and a 16-bit function number.
constexpr size_t kRecordHeaderBytes = 6;

// The high byte of a function number is a count of parameter words, which PlayBlit uses to tell
// whether a bitmap follows.
enum TWmfFunction : uint16_t {
    wfEof = 0x0000,
    wfSaveDc = 0x001E,
    wfCreatePalette = 0x00F7,
    wfSetBkMode = 0x0102,
    wfSetPolyFillMode = 0x0106,
    wfRestoreDc = 0x0127,
    wfSelectObject = 0x012D,
    wfSetTextAlign = 0x012E,
    wfDibCreatePatternBrush = 0x0142,
    wfDeleteObject = 0x01F0,
    wfCreatePatternBrush = 0x01F9,
    wfSetBkColor = 0x0201,
    wfSetTextColor = 0x0209,
    wfSetWindowOrg = 0x020B,
    wfSetWindowExt = 0x020C,
    wfOffsetWindowOrg = 0x020F,
    wfLineTo = 0x0213,
    wfMoveTo = 0x0214,
    wfCreatePenIndirect = 0x02FA,
    wfCreateFontIndirect = 0x02FB,
    wfCreateBrushIndirect = 0x02FC,
    wfPolygon = 0x0324,
    wfPolyline = 0x0325,
    wfScaleWindowExt = 0x0410,
    wfExcludeClipRect = 0x0415,
    wfIntersectClipRect = 0x0416,
    wfEllipse = 0x0418,
    wfRectangle = 0x041B,
    wfSetPixel = 0x041F,
    wfTextOut = 0x0521,
    wfPolyPolygon = 0x0538,
    wfRoundRect = 0x061C,
    wfPatBlt = 0x061D,
    wfCreateRegion = 0x06FF,
    wfArc = 0x0817,
    wfPie = 0x081A,
    wfChord = 0x0830,
    wfDibBitBlt = 0x0940,
    wfExtTextOut = 0x0A32,
    wfDibStretchBlt = 0x0B41,
    wfStretchDib = 0x0F43,
};

// What ReadFrame learns before anything is played. Width and Height are pixels and above zero once
// it returns, while Window keeps the signs of the file, so its width or height may be negative for
// a mirrored picture.
struct TWmfFrame {
    QRectF Window; // logical units
    int Width = 0;
    int Height = 0;
    // Counted in bytes from the start of the data, with the placeable header included when there
    // is one.
    size_t RecordsAt = 0;
    size_t ObjectCount = 0;
    bool FromDrawing = false; // no window: Window holds the bounds of what the records draw, in device units
};

// Calls visit(function, parameters) for each record, while it returns true, up to the end-of-file record. A
// record whose length is too small or points past the file ends the walk: what came before it still counts.
template <class TVisit> void ForEachRecord(std::span<const uint8_t> data, size_t at, TVisit visit) {
    // The start must not lie past the end of the data, as the subtraction is unsigned. The checks
    // below keep this true for each later step, and a step is at least 6 bytes long, so the walk
    // always ends.
    while (data.size() - at >= kRecordHeaderBytes) {
        TPictureBytes header(data.subspan(at, kRecordHeaderBytes), "WMF");
        // The length counts 16-bit words and includes the header: 5 means 10 bytes, of which 4 are
        // parameters. It is widened before doubling so that a huge length cannot wrap round to a
        // small one.
        const uint64_t bytes = uint64_t(header.U32LE()) * 2;
        const uint16_t function = header.U16LE();
        if (function == wfEof || bytes < kRecordHeaderBytes || bytes > data.size() - at) return;
        if (!visit(function, data.subspan(at + kRecordHeaderBytes, size_t(bytes) - kRecordHeaderBytes)))
            return;
        at += size_t(bytes);
    }
}

QPointF PointYX(TPictureBytes& in) {
    // The y coordinate is stored first. It is read in a statement of its own because C++ does not
    // fix the order in which constructor arguments are evaluated.
    const int y = in.S16LE();
    return QPointF(in.S16LE(), y);
}

// The corners are taken as they come, so the rectangle can have a negative width or height;
// callers that need a proper box normalize it.
QRectF RectBottomRightTopLeft(TPictureBytes& in) {
    const QPointF bottomRight = PointYX(in);
    const QPointF topLeft = PointYX(in);
    return QRectF(topLeft, bottomRight);
}

QPolygonF PointsXY(TPictureBytes& in, size_t count) {
    // A point takes 4 bytes. The count is checked before memory is reserved for it, and dividing
    // what remains avoids an overflow that multiplying the count could bring.
    if (count > in.Remaining() / 4) in.Fail("a record holds fewer points than it counts");
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const int x = in.S16LE();
        points.append(QPointF(x, in.S16LE()));
    }
    return points;
}

// Each byte becomes one character, so the text is as long as the count in the record and the
// advances of PlayExtTextOut match it one to one.
QString AnsiText(std::span<const uint8_t> bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TMetafileFont ReadFont(TPictureBytes& in) {
    TMetafileFont font;
    font.Height = in.S16LE();
    in.Skip(2); // average width
    font.Escapement = in.S16LE();
    in.Skip(2); // orientation
    font.Weight = in.S16LE();
    font.Italic = in.U8() != 0;
    font.Underline = in.U8() != 0;
    font.StrikeOut = in.U8() != 0;
    in.Skip(5); // character set, precisions, quality, pitch
    // The name may be cut short by the end of the record, or fill all 32 bytes with no NUL, so the
    // search below is bounded by what was really taken.
    const std::span<const uint8_t> face = in.Take(std::min<size_t>(32, in.Remaining()));
    size_t length = 0;
    while (length < face.size() && face[length] != 0)
        ++length;
    font.Face = AnsiText(face.first(length));
    return font;
}

void PlayTextOut(TMetafileDeviceContext& dc, TPictureBytes& in) {
    const int16_t count = in.S16LE();
    if (count < 0) in.Fail("negative text length");
    const QString text = AnsiText(in.Take(size_t(count)));
    // Text is padded to a whole word: 5 characters take 6 bytes, and the reference point comes
    // after them.
    in.Skip(size_t(count) & 1);
    dc.DrawText(PointYX(in), text, {}, std::nullopt);
}

void PlayExtTextOut(TMetafileDeviceContext& dc, TPictureBytes& in) {
    constexpr uint16_t kEtoOpaque = 2, kEtoClipped = 4;
    const QPointF at = PointYX(in);
    const int16_t count = in.S16LE();
    const uint16_t options = in.U16LE();
    if (count < 0) in.Fail("negative text length");
    std::optional<TTextBox> box;
    // The four rectangle words are there only when one of these options is set. Reading them
    // regardless would take the first 8 bytes of the text for a rectangle.
    if (options & (kEtoOpaque | kEtoClipped)) {
        const int left = in.S16LE(), top = in.S16LE(), right = in.S16LE(), bottom = in.S16LE();
        box = TTextBox{QRectF(QPointF(left, top), QPointF(right, bottom)), (options & kEtoOpaque) != 0,
                       (options & kEtoClipped) != 0};
    }
    const QString text = AnsiText(in.Take(size_t(count)));
    // Here the text can be the last thing in the record, so a missing padding byte is accepted.
    in.Skip(std::min(in.Remaining(), size_t(count) & 1));
    std::vector<double> advances;
    // Advances are used only when there is one for every character: 3 characters need 6 more
    // bytes. With fewer, the list stays empty and the text is drawn without them.
    if (in.Remaining() >= size_t(count) * 2)
        for (int i = 0; i < count; ++i)
            advances.push_back(in.S16LE());
    dc.DrawText(at, text, advances, box);
}

// The blit records come with and without a bitmap; without one, a word is reserved where the bitmap's
// source position ends.
void PlayBlit(TMetafileDeviceContext& dc, uint16_t function, std::span<const uint8_t> params) {
    TPictureBytes in(params, "WMF");
    const uint32_t rasterOp = in.U32LE();
    // A DibBitBlt record without a bitmap has 9 parameter words, which equals the high byte of
    // 0x0940; any other size means that a bitmap follows.
    const bool hasBitmap = params.size() / 2 != size_t(function >> 8);
    if (function == wfStretchDib) in.Skip(2); // colour usage
    // The negative width marks a size that was not read. DibBitBlt records carry none, and the
    // target size takes its place further down.
    QSizeF sourceSize(-1, -1);
    if (function != wfDibBitBlt) {
        const int height = in.S16LE();
        sourceSize = QSizeF(in.S16LE(), height);
    }
    const QPointF sourceAt = PointYX(in);
    if (!hasBitmap) in.Skip(2);
    const int height = in.S16LE();
    const QSizeF targetSize(in.S16LE(), height);
    const QRectF target(PointYX(in), targetSize);
    if (!hasBitmap) {
        dc.DrawImage(target, QImage(), QRectF(), rasterOp);
        return;
    }
    // The bitmap is the last part of the record, so all that remains belongs to it.
    const TMetafileDib dib = DecodePackedMetafileDib(in.Take(in.Remaining()));
    if (sourceSize.width() < 0) sourceSize = targetSize;
    // Only StretchDib source positions may count from the bottom row; for the other two functions
    // y is used as it stands.
    dc.DrawImage(target, dib.Image,
                 DibSourceRect(dib, sourceAt.x(), sourceAt.y(), sourceSize.width(), sourceSize.height(),
                               function == wfStretchDib),
                 rasterOp);
}

// Carries out one record. Simple settings are written straight into the device state, and the rest
// goes through the device context's methods. Reading past the parameters or finding a bad value is
// left to raise an error, which PlayRecords catches for this record alone.
void PlayRecord(TMetafileDeviceContext& dc, uint16_t function, std::span<const uint8_t> params) {
    TPictureBytes in(params, "WMF");
    TDeviceState& state = dc.State();
    switch (function) {
    case wfSetBkColor:
        state.BackColor = MetafileColour(in.U32LE());
        break;
    case wfSetTextColor:
        state.TextColor = MetafileColour(in.U32LE());
        break;
    case wfSetBkMode:
        state.OpaqueBackground = in.U16LE() == 2;
        break;
    case wfSetPolyFillMode:
        state.FillRule = in.U16LE() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case wfSetTextAlign:
        state.TextAlign = in.U16LE();
        break;
    case wfSetWindowOrg:
        state.WindowOrg = PointYX(in);
        break;
    case wfSetWindowExt: {
        const QPointF ext = PointYX(in);
        dc.SetWindowExt(QSizeF(ext.x(), ext.y()));
        break;
    }
    case wfOffsetWindowOrg:
        state.WindowOrg += PointYX(in);
        break;
    case wfScaleWindowExt: {
        // The denominators come before the numerators, and y before x. With xNum 1 and xDenom 2 a
        // window 1000 wide becomes 500 wide; a zero denominator leaves the window as it was.
        const int yDenom = in.S16LE(), yNum = in.S16LE(), xDenom = in.S16LE(), xNum = in.S16LE();
        if (xDenom != 0 && yDenom != 0)
            dc.SetWindowExt(
                QSizeF(state.WindowExt.width() * xNum / xDenom, state.WindowExt.height() * yNum / yDenom));
        break;
    }
    case wfSaveDc:
        dc.SaveState();
        break;
    case wfRestoreDc:
        dc.RestoreState(in.S16LE());
        break;
    case wfIntersectClipRect:
        dc.IntersectClip(RectBottomRightTopLeft(in));
        break;
    case wfExcludeClipRect:
        dc.ExcludeClip(RectBottomRightTopLeft(in));
        break;
    case wfMoveTo:
        dc.MoveTo(PointYX(in));
        break;
    case wfLineTo:
        dc.LineTo(PointYX(in));
        break;
    case wfPolyline:
    case wfPolygon: {
        const int16_t count = in.S16LE();
        QPainterPath path;
        // A negative count is taken as zero, since converting it to size_t directly would give an
        // enormous number.
        path.addPolygon(PointsXY(in, size_t(std::max<int16_t>(count, 0))));
        if (function == wfPolygon) {
            path.closeSubpath();
            dc.DrawClosedShape(path);
        } else {
            dc.DrawOpenShape(path);
        }
        break;
    }
    case wfPolyPolygon: {
        const uint16_t polygons = in.U16LE();
        // All the counts are stored ahead of the first point, so they must be read before any
        // polygon. Limiting their number to the words that remain keeps the vector no larger than
        // the record.
        std::vector<uint16_t> counts(std::min<size_t>(polygons, in.Remaining() / 2));
        for (uint16_t& count : counts)
            count = in.U16LE();
        // The polygons share one path, so the fill rule applies to them together: with the
        // odd-even rule, a polygon inside another leaves a hole.
        QPainterPath path;
        for (uint16_t count : counts) {
            path.addPolygon(PointsXY(in, count));
            path.closeSubpath();
        }
        dc.DrawClosedShape(path);
        break;
    }
    case wfRectangle:
    case wfEllipse: {
        QPainterPath path;
        const QRectF box = RectBottomRightTopLeft(in).normalized();
        if (function == wfRectangle)
            path.addRect(box);
        else
            path.addEllipse(box);
        dc.DrawClosedShape(path);
        break;
    }
    case wfRoundRect: {
        // The record gives the full width and height of the corner ellipse but Qt wants radii, so
        // a corner width of 20 becomes a radius of 10.
        const int cornerHeight = in.S16LE(), cornerWidth = in.S16LE();
        QPainterPath path;
        path.addRoundedRect(RectBottomRightTopLeft(in).normalized(), cornerWidth / 2.0, cornerHeight / 2.0);
        dc.DrawClosedShape(path);
        break;
    }
    case wfArc:
    case wfPie:
    case wfChord: {
        // The end point is stored before the start point; swapping the two would draw the other
        // part of the ellipse.
        const QPointF end = PointYX(in);
        const QPointF start = PointYX(in);
        const QPainterPath path =
            dc.ArcPath(RectBottomRightTopLeft(in), start, end, function == wfPie, function == wfChord);
        if (function == wfArc)
            dc.DrawOpenShape(path);
        else
            dc.DrawClosedShape(path);
        break;
    }
    case wfSetPixel: {
        const QColor colour = MetafileColour(in.U32LE());
        dc.DrawPixel(PointYX(in), colour);
        break;
    }
    case wfTextOut:
        PlayTextOut(dc, in);
        break;
    case wfExtTextOut:
        PlayExtTextOut(dc, in);
        break;
    case wfCreatePenIndirect: {
        const uint16_t style = in.U16LE();
        const int width = in.S16LE();
        // The pen width is stored as a point, of which only x is used.
        in.Skip(2);
        dc.AddObject(MakeMetafilePen(style, width, in.U32LE()));
        break;
    }
    case wfCreateBrushIndirect: {
        const uint16_t style = in.U16LE();
        const uint32_t colour = in.U32LE();
        dc.AddObject(MakeMetafileBrush(style, colour, in.U16LE()));
        break;
    }
    case wfCreateFontIndirect:
        dc.AddObject(ReadFont(in));
        break;
    case wfDibCreatePatternBrush: {
        // The slot is taken even when the pattern cannot be read, so later object numbers stay right.
        TMetafileObject brush = TMetafilePlaceholder{};
        // The error is caught here and not left to PlayRecords, because that would skip the
        // AddObject call below.
        try {
            in.Skip(4); // style, colour usage
            brush = MakePatternBrush(DecodePackedMetafileDib(in.Take(in.Remaining())).Image);
        } catch (const ELumoraError&) {
        }
        dc.AddObject(brush);
        break;
    }
    // These are never drawn with, but each still takes a slot. Without it, the objects created
    // later would get lower numbers than the select and delete records use.
    case wfCreatePalette:
    case wfCreateRegion:
    case wfCreatePatternBrush:
        dc.AddObject(TMetafilePlaceholder{});
        break;
    case wfSelectObject:
        dc.SelectObject(in.U16LE());
        break;
    case wfDeleteObject:
        dc.DeleteObject(in.U16LE());
        break;
    case wfPatBlt: {
        const uint32_t rasterOp = in.U32LE();
        const int height = in.S16LE();
        const int width = in.S16LE();
        dc.DrawImage(QRectF(PointYX(in), QSizeF(width, height)), QImage(), QRectF(), rasterOp);
        break;
    }
    case wfDibBitBlt:
    case wfDibStretchBlt:
    case wfStretchDib:
        PlayBlit(dc, function, params);
        break;
    default: // records we do not draw
        break;
    }
}

// Plays the records onto the painter. With a window, it is mapped onto the whole picture; without one,
// logical units are pixels, shifted by deviceToPicture.
void PlayRecords(std::span<const uint8_t> data, const TWmfFrame& frame, QPainter& painter,
                 const QTransform& deviceToPicture, bool mapWindow) {
    // At 96 pixels per inch and 25.4 mm per inch this is about 3.78 pixels per millimetre.
    TMetafileDeviceContext dc(painter, deviceToPicture, QSizeF(1, 1) * (kScreenPixelsPerInch / 25.4),
                              frame.ObjectCount);
    // With a window of 2000 by 1000 units and a picture of 200 by 100 pixels, ten units make one
    // pixel. The window origin lands on the picture's top left corner.
    if (mapWindow) {
        TDeviceState& state = dc.State();
        state.MapMode = TMapMode::Anisotropic;
        state.WindowOrg = frame.Window.topLeft();
        dc.SetWindowExt(frame.Window.size());
        dc.SetViewportExt(QSizeF(frame.Width, frame.Height));
    }
    ForEachRecord(data, frame.RecordsAt, [&](uint16_t function, std::span<const uint8_t> params) {
        try {
            PlayRecord(dc, function, params);
        } catch (const ELumoraError&) {
            // A damaged record draws nothing; the records after it still do.
        }
        // Checked after each record, so the one that uses up the budget is still finished.
        return !dc.BudgetSpent();
    });
}

// The rectangle the records draw into, played with logical units as pixels onto a recording painter.
QRect DrawingBounds(std::span<const uint8_t> data, const TWmfFrame& frame) {
    QPicture picture;
    QPainter painter(&picture);
    PlayRecords(data, frame, painter, QTransform(), false);
    // The painter has to finish before the picture it records into is asked for its bounds.
    painter.end();
    return picture.boundingRect();
}

// Without a placeable header the picture takes its size from the first window the records set up, and
// without one of those from the bounds of what they draw.
void FrameFromWindowRecords(std::span<const uint8_t> data, TWmfFrame& frame) {
    std::optional<QPointF> origin, extent;
    ForEachRecord(data, frame.RecordsAt, [&](uint16_t function, std::span<const uint8_t> params) {
        // Records too short to hold a point are passed over here, as no error is caught in this
        // walk.
        if (params.size() >= 4 && (function == wfSetWindowOrg || function == wfSetWindowExt)) {
            TPictureBytes in(params, "WMF");
            (function == wfSetWindowOrg ? origin : extent) = PointYX(in);
        }
        // The walk stops at the first extent, so an origin counts only when it comes before that;
        // of several, the last one holds. With none, the window starts at 0, 0.
        return !extent;
    });
    if (extent) {
        frame.Window = QRectF(origin.value_or(QPointF()), QSizeF(extent->x(), extent->y()));
        // An extent of -400 by 300 gives a picture of 400 by 300, while Window keeps the minus
        // sign and so the mirrored direction.
        frame.Width = int(std::abs(extent->x()));
        frame.Height = int(std::abs(extent->y()));
        return;
    }
    const QRect bounds = DrawingBounds(data, frame);
    if (bounds.isEmpty())
        throw ELumoraError("Cannot decode the WMF picture: it has neither a placeable header nor a window "
                           "extent, and draws nothing to take a size from");
    frame.FromDrawing = true;
    frame.Window = bounds;
    frame.Width = bounds.width();
    frame.Height = bounds.height();
}

TWmfFrame ReadFrame(std::span<const uint8_t> data) {
    TPictureBytes in(data, "WMF");
    TWmfFrame frame;
    bool placeable = false;
    // The size test lets a file of fewer than 4 bytes go on to the header check instead of failing
    // here.
    if (data.size() >= 4 && in.U32LE() == kPlaceableKey) {
        placeable = true;
        in.Skip(2); // handle
        const int left = in.S16LE(), top = in.S16LE(), right = in.S16LE(), bottom = in.S16LE();
        const int unitsPerInch = in.U16LE();
        in.Skip(6); // reserved, checksum
        if (unitsPerInch == 0) in.Fail("the placeable header gives 0 units per inch");
        frame.Window = QRectF(QPointF(left, top), QPointF(right, bottom));
        // A box 2880 units wide at 1440 units per inch is 2 inches, so 192 pixels. Fractions are
        // cut off, so a box of 10 units at that scale comes to 0 and is refused below as empty.
        frame.Width = int(std::abs(right - left) * kScreenPixelsPerInch / unitsPerInch);
        frame.Height = int(std::abs(bottom - top) * kScreenPixelsPerInch / unitsPerInch);
    } else {
        in.Seek(0);
    }
    const size_t headerAt = in.Position();
    const uint16_t type = in.U16LE();
    const uint16_t headerWords = in.U16LE();
    if ((type != 1 && type != 2) || headerWords != 9)
        in.Fail("the file does not start with a metafile header");
    in.Skip(2 + 4); // version, size
    frame.ObjectCount = in.U16LE();
    // The header is 9 words, so the records start at byte 18, or at byte 40 behind a placeable
    // header of 22 bytes.
    frame.RecordsAt = headerAt + size_t(headerWords) * 2;
    in.Seek(frame.RecordsAt);
    // This may play the whole file to measure it, so RecordsAt and ObjectCount must be set by now.
    if (!placeable) FrameFromWindowRecords(data, frame);
    CheckPictureSize(frame.Width, frame.Height);
    if (frame.Width == 0 || frame.Height == 0) in.Fail("the header gives an empty picture size");
    return frame;
}

} // namespace

TBitmap32 DecodeWmf(std::span<const uint8_t> data) {
    const TWmfFrame frame = ReadFrame(data);
    // A picture measured from its drawing has to be moved to the origin: bounds starting at 30, 40
    // shift everything by -30, -40. With a window, the mapping in PlayRecords already does this.
    const QTransform deviceToPicture =
        frame.FromDrawing ? QTransform::fromTranslate(-frame.Window.left(), -frame.Window.top()) : QTransform();
    // Each call of the lambda builds a new device context, so no run starts with objects or
    // settings left by another.
    return DrawOverWhiteAndRed(frame.Width, frame.Height, [&](QPainter& painter) {
        PlayRecords(data, frame, painter, deviceToPicture, !frame.FromDrawing);
    });
}

} // namespace lumora
