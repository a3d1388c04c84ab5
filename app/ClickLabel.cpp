/*
 * Turns mouse events into Clicked and DoubleClicked signals; a double-click emits Clicked, then
 * DoubleClicked, and its last release nothing.
 */
#include "app/ClickLabel.h"

#include <QMouseEvent>
#include <utility>

namespace lumora {

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool endingDoubleClick = std::exchange(FEndingDoubleClick, false);
    // Dragging off the label before letting go cancels the click.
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
