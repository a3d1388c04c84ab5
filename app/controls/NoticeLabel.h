#pragma once

#include <QLabel>

namespace lumora {

// A few lines of text that the window says to the user, wrapped at spaces. A word wider than the label (a
// long folder, say) is cut short in its middle with "…", and the whole text is then its tooltip; so is a text
// taller than the label. A notice may come with details, too long to be shown: they are its tooltip (after
// the whole text when that is cut short) and its accessible description.
class TNoticeLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit TNoticeLabel(QWidget* parent);

    void SetNotice(const QString& text, const QString& details = {});
    const QString& Notice() const { return FNotice; }
    const QString& Details() const { return FDetails; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    QString FNotice;
    QString FDetails;
};

} // namespace lumora
