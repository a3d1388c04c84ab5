#pragma once

#include <QLabel>

namespace lumora {

// A label or picture that reports clicks and double-clicks, as the option column's names and icons do.
class TClickLabel final : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    // Sets the text and fits the label's size to it, as the design's auto-sized labels do.
    void SetCaption(const QString& text) {
        setText(text);
        adjustSize();
    }

  signals:
    void Clicked();
    void DoubleClicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The release that ends a double-click is no click of its own.
    bool FEndingDoubleClick = false;
};

} // namespace lumora
