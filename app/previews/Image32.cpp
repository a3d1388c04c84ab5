/*
 * Draws a picture in a widget, fitted or at 1:1, and has its fitted views made on a worker thread.
 * Assign stores the pictures with the views at hand; when the view's size is off, RenderLater
 * starts a delay that ends in StartRendering, and RenderingFinished takes the result back and asks
 * for another round if it no longer fits. Clicks and toggles change FActualSize and FShowBefore,
 * and InspectionChanged brings the button, the cursor and the painting in line with them. The pan
 * and the picture's place are in device pixels, while QPainter and mouse events work in logical
 * ones.
 */
#include "app/previews/Image32.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace lumora {

namespace {

// A resize's views wait until the size has been still this long, so a drag does not render every step.
constexpr int kRenderDelayMs = 120;

QSize SizeOf(const TSharedBitmap& picture) {
    return picture ? QSize(picture->Width(), picture->Height()) : QSize();
}

// The place of a device-pixel rectangle in the widget's own (logical) coordinates.
QRectF Logical(const QRectF& device, qreal ratio) {
    // At ratio 1.5 a place 300 device pixels wide becomes 200 logical units, which the painter
    // scales back to 300, so a fitting view is drawn pixel for pixel.
    return {device.topLeft() / ratio, device.size() / ratio};
}

} // namespace

// The picture starts empty with a nearest-neighbour resampler, replaced by the first picture's own.
TImage32::TImage32(QSize size, TPreviewFit fit, QWidget* parent)
    : QWidget(parent), FBitmap(std::make_shared<const TBitmap32>()), FFit(fit), FViewSize(size) {
    resize(size);
    FRenderDelay.setSingleShot(true);
    FRenderDelay.setInterval(kRenderDelayMs);
    connect(&FRenderDelay, &QTimer::timeout, this, &TImage32::StartRendering);
    connect(&FRendering, &QFutureWatcher<TPreviewPictures>::finished, this, &TImage32::RenderingFinished);
}

void TImage32::Assign(TSharedBitmap picture, const QImage& view) {
    // The second share is taken first, because the order in which the call's arguments are
    // evaluated is not fixed and the move could empty picture before it is copied.
    TSharedBitmap shown = picture;
    Assign(std::move(picture), TPreviewPictures{std::move(shown), nullptr, view, {}});
}

void TImage32::Assign(TSharedBitmap picture, TPreviewPictures shown) {
    FBitmap = std::move(picture);
    FPictures = std::move(shown);
    FShownImage = ImageOfPicture(FPictures.Shown);
    FBeforeImage = ImageOfPicture(FPictures.Before);
    if (FPictures.ShownView.size() != FittedPlace().size()) RenderLater();
    // FActualSize and FPan outlast the change of picture, so a 1:1 view stays at its place, pulled
    // back only as far as the new size demands.
    FPan = ClampedPan(FPan, SizeOf(FPictures.Shown), DeviceSize());
    FMessage.clear();
    InspectionChanged();
    emit Changed();
}

void TImage32::Clear() {
    // The old bitmap is const and may be shared with others, so a new empty one takes over its
    // settings instead of the old one being emptied.
    auto empty = std::make_shared<TBitmap32>();
    empty->AssignSettings(*FBitmap);
    FBitmap = std::move(empty);
    FPictures = {};
    FShownImage = FBeforeImage = {};
    FMessage.clear();
    FActualSize = FShowBefore = false;
    InspectionChanged();
    emit Changed();
}

void TImage32::SetMessage(const QString& text) {
    FMessage = text;
    update();
}

void TImage32::AllowInspection() {
    FInspectable = true;
    const QString how =
        tr("Click or press Z to see the result at 1:1 and drag to move it; click again "
           "or press Esc to fit it. B or Before shows the original at the same place.");
    setToolTip(how);
    setAccessibleDescription(how);
    FBeforeButton = new QToolButton(this);
    FBeforeButton->setObjectName(QStringLiteral("bBefore"));
    FBeforeButton->setText(tr("Before"));
    FBeforeButton->setCheckable(true);
    FBeforeButton->setAutoRaise(true);
    FBeforeButton->setFocusPolicy(Qt::NoFocus);
    FBeforeButton->setToolTip(tr("Show the original at the same place and scale (B)"));
    // No layout manages the button, so it needs its size here, before InspectionChanged places it
    // by its width.
    FBeforeButton->adjustSize();
    connect(FBeforeButton, &QToolButton::clicked, this, &TImage32::ToggleBefore);
    InspectionChanged();
}

void TImage32::ToggleActualSize() {
    // From the keyboard the centre of the view stays where it is.
    SetActualSize(!FActualSize, QRect(QPoint(), DeviceSize()).center());
}

void TImage32::ToggleBefore() {
    if (!FPictures.Before) return;
    FShowBefore = !FShowBefore;
    InspectionChanged();
}

bool TImage32::LeaveInspection() {
    // ShowsBefore is asked rather than FShowBefore, which can stay set after an Assign that brings
    // no picture to compare with.
    if (!FActualSize && !ShowsBefore()) return false;
    FActualSize = FShowBefore = false;
    InspectionChanged();
    return true;
}

void TImage32::SetActualSize(bool on, QPoint keptUnder) {
    if (!FInspectable || !FPictures.Shown || on == FActualSize) return;
    // The pan is worked out only on the way in, from the point in the fitted view; going back to
    // fit needs none.
    if (on) FPan = PanKeepingPoint(keptUnder, SizeOf(FPictures.Shown), DeviceSize(), FFit);
    FActualSize = on;
    InspectionChanged();
}

void TImage32::InspectionChanged() {
    if (FBeforeButton) {
        FBeforeButton->setVisible(FPictures.Before != nullptr);
        FBeforeButton->setChecked(ShowsBefore());
        FBeforeButton->move(width() - FBeforeButton->width(), 0);
    }
    if (FInspectable) setCursor(FActualSize ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    update();
}

QSize TImage32::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    // Rounds to the nearest pixel: 301 logical units at ratio 1.5 are 451.5, hence 452.
    return {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
}

QRect TImage32::FittedPlace() const {
    return FitCentred(SizeOf(FPictures.Shown), DeviceSize(), FFit);
}

void TImage32::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // A move to a screen of another pixel ratio changes the device size without a resize.
    if (FViewSize.load() != DeviceSize()) {
        // Storing the new size lets later paints pass this test. Otherwise each finished
        // rendering, which repaints, would ask for the next one without end.
        FViewSize = DeviceSize();
        RenderLater();
    }
    if (FPictures.Shown && !FPictures.Shown->Empty()) {
        if (FActualSize)
            PaintActualSize(painter);
        else
            PaintFitted(painter);
        PaintBadge(painter);
        return;
    }
    if (!FMessage.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, FMessage);
    }
}

void TImage32::PaintFitted(QPainter& painter) {
    const QImage& view = ShowsBefore() ? FPictures.BeforeView : FPictures.ShownView;
    if (view.isNull()) return;
    const QRect place = FittedPlace();
    // A view made for another size is stretched until its own is ready.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, view.size() != place.size());
    painter.drawImage(Logical(place, devicePixelRatioF()), view, QRectF(view.rect()));
}

void TImage32::PaintActualSize(QPainter& painter) {
    const QImage& image = ShowsBefore() ? FBeforeImage : FShownImage;
    // With a picture 100 wide in an area of 300 the pan is -100: the part cut out is the whole
    // width, and shifting it by -FPan draws it at 100, centred.
    const QRect visible = QRect(FPan, DeviceSize()).intersected(image.rect());
    painter.drawImage(Logical(visible.translated(-FPan), devicePixelRatioF()), image, QRectF(visible));
}

// Says what is shown when it is not the fitted result.
void TImage32::PaintBadge(QPainter& painter) {
    QStringList shown;
    if (ShowsBefore()) shown << tr("Before");
    if (FActualSize) shown << QStringLiteral("1:1");
    if (shown.isEmpty()) return;
    const QString text = shown.join(u' ');
    QRect badge = fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
    // The bounding rectangle is relative to the text's baseline and so begins above zero; it is
    // moved into the corner.
    badge.moveTopLeft({0, 0});
    painter.fillRect(badge, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void TImage32::resizeEvent(QResizeEvent*) {
    FViewSize = DeviceSize();
    FPan = ClampedPan(FPan, SizeOf(FPictures.Shown), DeviceSize());
    if (FBeforeButton) FBeforeButton->move(width() - FBeforeButton->width(), 0);
    if (FPictures.Shown && FPictures.ShownView.size() != FittedPlace().size()) RenderLater();
}

void TImage32::mousePressEvent(QMouseEvent* event) {
    if (!FInspectable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    FPressedAt = event->position().toPoint();
    // Each move is measured from the press and applied to this pan, so rounding does not add up
    // over a long drag.
    FPanAtPress = FPan;
    FDragging = false;
}

void TImage32::mouseMoveEvent(QMouseEvent* event) {
    if (!FInspectable || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - FPressedAt;
    // Once the threshold is passed FDragging stays set, so moving back close to the start still
    // drags and the release is no click.
    if (!FDragging && moved.manhattanLength() < QApplication::startDragDistance()) return;
    FDragging = true;
    // The fitted view has nothing to move, but FDragging is set by now, so this release does not
    // switch to 1:1.
    if (!FActualSize) return;
    setCursor(Qt::ClosedHandCursor);
    const QPoint devicePixels = (QPointF(moved) * devicePixelRatioF()).toPoint();
    // The picture follows the pointer, so the pan goes the other way: 10 logical units to the
    // right at ratio 2 take a pan of 50 to 30.
    FPan = ClampedPan(FPanAtPress - devicePixels, SizeOf(FPictures.Shown), DeviceSize());
    update();
}

void TImage32::mouseReleaseEvent(QMouseEvent* event) {
    if (!FInspectable || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (FDragging) {
        FDragging = false;
        InspectionChanged();
        return;
    }
    // A click: the pixel under the pointer stays under it.
    SetActualSize(!FActualSize, (event->position() * devicePixelRatioF()).toPoint());
}

void TImage32::RenderLater() {
    // Starting a running timer restarts it, so rendering begins only after the last request has
    // been followed by the full delay.
    if (FPictures.Shown) FRenderDelay.start();
}

void TImage32::StartRendering() {
    // One rendering runs at a time; a request that comes meanwhile is remembered and taken up by
    // RenderingFinished.
    if (FRendering.isRunning()) {
        FRenderAgain = true;
        return;
    }
    // The worker gets its own shares of the pictures, so an Assign or Clear during the rendering
    // cannot free the pixels it reads.
    FRendering.setFuture(
        QtConcurrent::run(RenderPreviewPictures, FPictures.Shown, FPictures.Before, DeviceSize(), FFit));
}

void TImage32::RenderingFinished() {
    TPreviewPictures rendered = FRendering.result();
    // Views of pictures replaced meanwhile are dropped.
    if (rendered.Shown == FPictures.Shown && rendered.Before == FPictures.Before) {
        FPictures.ShownView = std::move(rendered.ShownView);
        FPictures.BeforeView = std::move(rendered.BeforeView);
        update();
    }
    // The exchange stands first so that the flag is cleared whatever the size test says. That test
    // catches a preview resized, or a picture replaced, during the rendering.
    if (std::exchange(FRenderAgain, false) ||
        (FPictures.Shown && FPictures.ShownView.size() != FittedPlace().size()))
        RenderLater();
}

} // namespace lumora
