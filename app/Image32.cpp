#include "app/Image32.h"

#include "app/PreviewScaling.h"

#include <QPainter>

namespace lumora {

// The picture starts empty with a nearest-neighbour resampler, replaced by the first picture's own.
TImage32::TImage32(QSize size, QWidget* parent) : QWidget(parent), FViewSize(size) {
    resize(size);
}

void TImage32::Assign(const TBitmap32& picture, const QImage& view) {
    if (FBitmap.Empty() && size_t(FSpare.Width()) * size_t(FSpare.Height()) ==
                               size_t(picture.Width()) * size_t(picture.Height()))
        FBitmap.SwapPixels(FSpare);
    FSpare.Clear();
    FBitmap.Assign(&picture);
    FView = view.size() == FitCentred({FBitmap.Width(), FBitmap.Height()}, size()).size()
                ? view
                : RenderPreview(FBitmap, size());
    FMessage.clear();
    update();
    emit Changed();
}

void TImage32::Clear() {
    // The memory of the pixels is kept for the next picture: photos of one camera are of one size, and a
    // batch then copies each into it instead of having the system map in and clear a new block every time.
    FSpare.Clear();
    FSpare.SwapPixels(FBitmap);
    FView = {};
    FMessage.clear();
    update();
    emit Changed();
}

void TImage32::SetMessage(const QString& text) {
    FMessage = text;
    update();
}

void TImage32::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!FView.isNull()) {
        painter.drawImage(FitCentred({FBitmap.Width(), FBitmap.Height()}, size()).topLeft(), FView);
        return;
    }
    if (!FMessage.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, FMessage);
    }
}

void TImage32::resizeEvent(QResizeEvent*) {
    FViewSize = size();
    if (!FBitmap.Empty() && FView.size() != FitCentred({FBitmap.Width(), FBitmap.Height()}, size()).size())
        FView = RenderPreview(FBitmap, size());
}

} // namespace lumora
