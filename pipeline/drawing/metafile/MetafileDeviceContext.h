#pragma once

#include "pipeline/drawing/metafile/MetafileObjects.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <optional>
#include <vector>

namespace lumora {

enum class TMapMode { Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic };

// The state SaveDC keeps and RestoreDC brings back.
struct TDeviceState {
    TMetafilePen Pen;
    TMetafileBrush Brush;
    TMetafileFont Font;
    QColor TextColor = Qt::black;
    QColor BackColor = Qt::white;
    bool OpaqueBackground = true;
    uint32_t TextAlign = 0;
    Qt::FillRule FillRule = Qt::OddEvenFill;
    bool ArcClockwise = false;
    TMapMode MapMode = TMapMode::Text;
    QPointF WindowOrg{0, 0};
    QSizeF WindowExt{1, 1};
    QPointF ViewportOrg{0, 0};
    QSizeF ViewportExt{1, 1};
    QTransform World;
    QPointF Position;                 // the current position, logical units
    std::optional<QPainterPath> Clip; // picture pixels
    uint64_t ClipVersion = 0;         // changes with every new clip, so the painter's clip is set only then
};

// The rectangle that text output may come with: filled with the background colour, clipping the text, or
// both.
struct TTextBox {
    QRectF Rect; // logical units
    bool Opaque = false;
    bool Clipped = false;
};

// The playing state shared by both metafile kinds: the device context with its mapping, the object table,
// the path under construction, and the drawing of shapes, text and bitmaps with the selected objects.
class TMetafileDeviceContext {
  public:
    // deviceToPicture maps the metafile's device units onto the picture; pixelsPerMm is the device's
    // resolution, which the metric mapping modes need.
    TMetafileDeviceContext(QPainter& painter, const QTransform& deviceToPicture, QSizeF pixelsPerMm,
                           size_t objectSlots);

    TDeviceState& State() { return FState; }

    // Drawing is charged against a budget of pixels that grows with the picture; once it is spent the
    // player stops, keeping what was drawn, so that no file keeps the program busy for minutes.
    bool BudgetSpent() const { return FPaintBudget < 0; }

    // The object table. Indices outside the table, empty slots and objects of the wrong kind are ignored.
    void AddObject(TMetafileObject object); // into the lowest free slot, as WMF numbers them
    void SetObject(uint32_t index, TMetafileObject object);
    void SelectObject(uint32_t index);
    void SelectStockObject(uint32_t stockIndex);
    void DeleteObject(uint32_t index);

    void SaveState();
    void RestoreState(int32_t which); // negative: relative to the latest saved state
    void SetWindowExt(QSizeF ext);
    void SetViewportExt(QSizeF ext);
    void IntersectClip(const QRectF& logical);
    void ExcludeClip(const QRectF& logical);
    void SetClip(const std::optional<QPainterPath>& picturePath, int regionMode);
    QTransform LogicalToPicture() const;
    QTransform DeviceToPicture() const { return FDeviceToPicture; }

    // Shapes. While a path is being recorded, they are added to it instead of being drawn.
    void MoveTo(QPointF to);
    void LineTo(QPointF to);
    void PolylineTo(const QPolygonF& points, bool bezier);
    void DrawOpenShape(const QPainterPath& shape);   // stroked with the pen only
    void DrawClosedShape(const QPainterPath& shape); // filled with the brush, outlined with the pen
    void DrawPixel(QPointF at, const QColor& colour);
    QPainterPath ArcPath(const QRectF& box, QPointF start, QPointF end, bool pie, bool chord) const;

    void BeginPath();
    void EndPath() { FRecordingPath = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath(bool fill, bool stroke);
    void SelectClipPath(int regionMode);

    // Text at a logical reference point, placed by the text alignment; advances (logical units) may be
    // empty.
    void DrawText(QPointF reference, const QString& text, const std::vector<double>& advances,
                  const std::optional<TTextBox>& box);

    // A bitmap, or the brush when image is null, drawn into a logical rectangle with a raster operation.
    void DrawImage(const QRectF& target, const QImage& image, const QRectF& source, uint32_t rasterOp);

  private:
    void ApplyTransform();
    void ReplaceClip(std::optional<QPainterPath> picturePath);
    void Paint(const QPainterPath& shape, bool fill, bool stroke);
    QPen CurrentPen() const;
    static bool WithinDeviceRange(const QRectF& pictureArea);
    double CoveredPixels(const QRectF& pictureArea) const;

    QPainter& FPainter;
    QTransform FDeviceToPicture;
    QSizeF FPixelsPerMm;
    TDeviceState FState;
    std::vector<TDeviceState> FSaved;
    std::vector<std::optional<TMetafileObject>> FObjects;
    double FPaintBudget = 0;
    uint64_t FClipVersions = 0;
    std::optional<uint64_t> FAppliedClipVersion;
    bool FRecordingPath = false;
    QPainterPath FPath; // logical units
};

} // namespace lumora
