#pragma once

#include "app/previews/PreviewPictures.h"
#include "pipeline/core/Bitmap32.h"

#include <QFutureWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>

class QToolButton;

namespace lumora {

// A preview: holds one picture in full size and shows it scaled to fit, centred, on the button-face colour,
// drawn at the screen's device pixels. When it holds no picture it may show a short text instead (why a
// picture is missing). A preview that lets its picture be inspected shows it at 1:1 on a click or Z (dragged
// to move it, Esc or a click to fit it again) and, when it was given one, the picture before the change at
// the same place and scale on B or its Before button.
class TImage32 final : public QWidget {
    Q_OBJECT

  public:
    TImage32(QSize size, TPreviewFit fit, QWidget* parent);

    const TBitmap32& Bitmap() const { return *FBitmap; }
    const TSharedBitmap& SharedBitmap() const { return FBitmap; }

    // Shows picture, which it keeps with its settings and resampler. view is the picture already scaled for
    // this preview (RenderPreview for ViewSize); when it does not fit the preview's size it is made again on
    // another thread, and the view at hand is stretched until then.
    void Assign(TSharedBitmap picture, const QImage& view = {});
    // Keeps picture, but shows the pictures given: the destination preview keeps the picture it was built
    // from and shows the result as it will be written.
    void Assign(TSharedBitmap picture, TPreviewPictures shown);
    // Leaves a 0x0 picture that keeps the resampler of the last one, and no text; the view fits again.
    void Clear();
    void SetMessage(const QString& text);
    const QString& Message() const { return FMessage; }
    // The preview's size in device pixels, readable from a worker that prepares a view.
    QSize ViewSize() const { return FViewSize; }
    // The picture drawn, and the one it is compared with (null when none was given).
    const TSharedBitmap& Shown() const { return FPictures.Shown; }
    const TSharedBitmap& Before() const { return FPictures.Before; }

    // Inspection: the click, the keys and the Before button.
    void AllowInspection();
    bool ActualSize() const { return FActualSize; }
    bool ShowsBefore() const { return FShowBefore && FPictures.Before; }
    void ToggleActualSize();
    void ToggleBefore();
    // Back to the fitted result; false when it showed that already.
    bool LeaveInspection();

  signals:
    // The picture was emptied or replaced.
    void Changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QSize DeviceSize() const;
    QRect FittedPlace() const; // device pixels
    void PaintFitted(QPainter& painter);
    void PaintActualSize(QPainter& painter);
    void PaintBadge(QPainter& painter);
    void SetActualSize(bool on, QPoint keptUnder);
    void InspectionChanged();
    void RenderLater();
    void StartRendering();
    void RenderingFinished();

    TSharedBitmap FBitmap;
    TPreviewPictures FPictures;
    QImage FShownImage; // the pictures' own pixels, for 1:1
    QImage FBeforeImage;
    QString FMessage;
    const TPreviewFit FFit;
    std::atomic<QSize> FViewSize;

    bool FInspectable = false;
    bool FActualSize = false;
    bool FShowBefore = false;
    QPoint FPan; // at 1:1: the picture pixel at the area's top-left corner, device pixels
    QPoint FPressedAt;
    QPoint FPanAtPress;
    bool FDragging = false;
    QToolButton* FBeforeButton = nullptr;

    // Views are made again off the user-interface thread once a resize has come to rest.
    QTimer FRenderDelay;
    QFutureWatcher<TPreviewPictures> FRendering;
    bool FRenderAgain = false;
};

} // namespace lumora
