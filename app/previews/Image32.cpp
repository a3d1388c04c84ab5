#include "app/previews/Image32.h"

#include "app/previews/PreviewScaling.h"

#include <QPainter>

namespace lumora {

// The picture starts empty with a nearest-neighbour resampler, replaced by the first picture's own.
TImage32::TImage32(QSize size, QWidget* parent)
    : QWidget(parent), FBitmap(std::make_shared<const TBitmap32>()), FViewSize(size) {
    resize(size);
}

void TImage32::Assign(TSharedBitmap picture, const QImage& view) {
    FBitmap = std::move(picture);
    FView = view.size() == FitCentred({FBitmap->Width(), FBitmap->Height()}, size()).size()
                ? view
                : RenderPreview(*FBitmap, size());
    FMessage.clear();
    update();
    emit Changed();
}

void TImage32::Clear() {
    auto empty = std::make_shared<TBitmap32>();
    empty->AssignSettings(*FBitmap);
    FBitmap = std::move(empty);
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
        painter.drawImage(FitCentred({FBitmap->Width(), FBitmap->Height()}, size()).topLeft(), FView);
        return;
    }
    if (!FMessage.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, FMessage);
    }
}

void TImage32::resizeEvent(QResizeEvent*) {
    FViewSize = size();
    if (!FBitmap->Empty() && FView.size() != FitCentred({FBitmap->Width(), FBitmap->Height()}, size()).size())
        FView = RenderPreview(*FBitmap, size());
}

} // namespace lumora
