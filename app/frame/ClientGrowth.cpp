/*
 * Moves and resizes controls as their client area grows. The constructor records each control's
 * geometry, and each resize event then works out new places from those records, not from the
 * current ones. Rounding therefore never adds up, and shrinking back restores the design.
 */
#include "app/frame/ClientGrowth.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace lumora {

namespace {

// Halves round down: a growth of 7 gives 3, so two half shares leave one pixel over.
int ShareOf(TShare share, int growth) {
    switch (share) {
    case TShare::Half:
        return growth / 2;
    case TShare::Whole:
        return growth;
    case TShare::None:
        break;
    }
    return 0;
}

} // namespace

TClientGrowth::TClientGrowth(QWidget* client, QSize designSize, const std::vector<TGrowth>& controls)
    : QObject(client), FDesignSize(designSize) {
    // Must come before Follow, which moves the controls off the places recorded here.
    for (const TGrowth& growth : controls)
        FControls.push_back({growth, growth.Control->geometry()});
    client->installEventFilter(this);
    Follow(client->size());
}

bool TClientGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) Follow(static_cast<QWidget*>(watched)->size());
    // False lets the client handle its own resize too.
    return false;
}

void TClientGrowth::Follow(QSize clientSize) {
    // Below the design's size (before the window is laid out) the design's places hold.
    const int wider = std::max(0, clientSize.width() - FDesignSize.width());
    const int taller = std::max(0, clientSize.height() - FDesignSize.height());
    for (const auto& [growth, design] : FControls)
        growth.Control->setGeometry(
            design.x() + ShareOf(growth.Left, wider), design.y() + ShareOf(growth.Top, taller),
            design.width() + ShareOf(growth.Width, wider), design.height() + ShareOf(growth.Height, taller));
}

} // namespace lumora
