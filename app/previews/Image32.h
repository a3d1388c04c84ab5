#pragma once

#include "pipeline/core/Bitmap32.h"

#include <QImage>
#include <QWidget>
#include <atomic>

namespace lumora {

// A preview: holds one picture in full size and shows it scaled to fit, centred, on the button-face
// colour. When it holds no picture it may show a short text instead (why a picture is missing).
class TImage32 final : public QWidget {
    Q_OBJECT

  public:
    TImage32(QSize size, QWidget* parent);

    const TBitmap32& Bitmap() const { return *FBitmap; }
    const TSharedBitmap& SharedBitmap() const { return FBitmap; }

    // Shows picture, which it keeps with its settings and resampler. view is the picture already scaled for
    // this preview (RenderPreview); when it does not fit the preview's size it is made again here.
    void Assign(TSharedBitmap picture, const QImage& view = {});
    // Leaves a 0x0 picture that keeps the resampler of the last one, and no text.
    void Clear();
    void SetMessage(const QString& text);
    const QString& Message() const { return FMessage; }
    // The preview's size, readable from a worker that prepares a view.
    QSize ViewSize() const { return FViewSize; }

  signals:
    // The picture was emptied or replaced.
    void Changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    TSharedBitmap FBitmap;
    QImage FView;
    QString FMessage;
    std::atomic<QSize> FViewSize;
};

} // namespace lumora
