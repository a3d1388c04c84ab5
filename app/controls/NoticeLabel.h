#pragma once

#include <QLabel>

namespace lumora {

// A few lines of text that the window says to the user, wrapped at spaces. A word wider than the label (a
// long folder, say) is cut short in its middle with "…", and the whole text is then its tooltip; so is a text
// taller than the label.
class TNoticeLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit TNoticeLabel(QWidget* parent);

    void SetNotice(const QString& text);
    const QString& Notice() const { return FNotice; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    QString FNotice;
};

} // namespace lumora
