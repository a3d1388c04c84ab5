/*
 * Fits a notice to the label's current size, working the shown text out anew when the notice is
 * set and on every resize.
 */
#include "app/controls/NoticeLabel.h"

namespace lumora {

TNoticeLabel::TNoticeLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void TNoticeLabel::SetNotice(const QString& text, const QString& details) {
    FNotice = text;
    FDetails = details;
    setAccessibleDescription(details);
    Fit();
}

void TNoticeLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TNoticeLabel::Fit() {
    // Starting from FNotice, not from the text on show, lets words cut at a narrow width come back
    // whole when the label widens.
    QStringList lines = FNotice.split(u'\n');
    for (QString& line : lines) {
        QStringList words = line.split(u' ');
        for (QString& word : words)
            word = fontMetrics().elidedText(word, Qt::ElideMiddle, width());
        line = words.join(u' ');
    }
    const QString shown = lines.join(u'\n');
    setText(shown);
    // A cut word makes shown differ from FNotice; too many wrapped lines need more height than the
    // label has.
    const bool whole = shown == FNotice && heightForWidth(width()) <= height();
    QStringList tip;
    if (!whole) tip.append(FNotice);
    if (!FDetails.isEmpty()) tip.append(FDetails);
    setToolTip(tip.join(QStringLiteral("\n\n")));
}

} // namespace lumora
