/*
 * Watches a window and chosen controls through one event filter, counting the window's activations
 * to tell a first focus from a returning one.
 */
#include "app/controls/FocusEnterFilter.h"

#include <QFocusEvent>
#include <QWidget>

namespace lumora {

TFocusEnterFilter::TFocusEnterFilter(QWidget* window) : QObject(window), FWindow(window) {
    window->installEventFilter(this);
}

void TFocusEnterFilter::Watch(QWidget* control, std::function<void()> onEnter) {
    // A second Watch of the same control replaces its handler.
    FHandlers.insert(control, std::move(onEnter));
    control->installEventFilter(this);
}

bool TFocusEnterFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWindow && event->type() == QEvent::WindowActivate) {
        ++FActivations;
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus gained through window activation still counts as entering while FActivations is
        // at most 1.
        const bool returning =
            reason == Qt::PopupFocusReason || (reason == Qt::ActiveWindowFocusReason && FActivations > 1);
        if (const auto handler = FHandlers.constFind(watched); handler != FHandlers.constEnd() && !returning)
            (*handler)();
    }
    // Events are only observed here; returning true would keep them from their widget.
    return false;
}

} // namespace lumora
