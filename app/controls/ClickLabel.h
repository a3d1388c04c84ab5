#pragma once

#include <QLabel>

namespace lumora {

// A label or picture that reports clicks and double-clicks, as the option column's names and icons do.
class TClickLabel final : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    // Sets the text and fits the label's size to it, as the design's auto-sized labels do. A line wider than
    // the widest the label may be is cut short with "…", and the whole text is then its tooltip.
    void SetCaption(const QString& text);
    // The whole text of the last SetCaption, cut short or not.
    const QString& Caption() const { return FCaption; }
    // The widest the label may be, where something else begins to its right; 0 for no limit.
    void SetWidestWidth(int width) { FWidestWidth = width; }

  signals:
    void Clicked();
    void DoubleClicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The release that ends a double-click is no click of its own.
    bool FEndingDoubleClick = false;
    QString FCaption;
    int FWidestWidth = 0;
};

} // namespace lumora
