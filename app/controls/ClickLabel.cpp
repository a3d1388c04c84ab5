/*
 * Turns left-button releases inside the label into Clicked and left double-clicks into
 * DoubleClicked, and cuts caption lines to a width limit.
 */
#include "app/controls/ClickLabel.h"

#include <QMouseEvent>
#include <utility>

namespace lumora {

void TClickLabel::SetCaption(const QString& text) {
    FCaption = text;
    QString shown = text;
    if (FWidestWidth > 0) {
        QStringList lines = text.split(u'\n');
        // Lines are elided one by one, since the limit holds for a line and not for the text as a
        // whole.
        for (QString& line : lines)
            line = fontMetrics().elidedText(line, Qt::ElideRight, FWidestWidth);
        shown = lines.join(u'\n');
    }
    setText(shown);
    setToolTip(shown == text ? QString() : text);
    adjustSize();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends press, release, double-click, release. Reading and resetting the flag in one step
    // swallows the second release alone.
    const bool endingDoubleClick = std::exchange(FEndingDoubleClick, false);
    if (event->button() == Qt::LeftButton && !endingDoubleClick &&
        rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FEndingDoubleClick = true;
        emit DoubleClicked();
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace lumora
