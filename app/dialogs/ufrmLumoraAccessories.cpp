// The main window's accessories: the desktop's context menu on the source preview and the About box.
#include "accessories/GioShell.h"
#include "accessories/ShellContextMenu.h"
#include "app/dialogs/ErrorBox.h"
#include "app/dialogs/uAboutBox.h"
#include "app/frame/ufrmLumora.h"
#include "app/previews/Image32.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace lumora {

void TfrmLumora::CreateAccessories() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Asked for by the right mouse button and by the keyboard's context-menu key alike; a click on the
    // preview gives it the focus that the key needs.
    iSrc->setContextMenuPolicy(Qt::CustomContextMenu);
    iSrc->setFocusPolicy(Qt::ClickFocus);
    connect(iSrc, &QWidget::customContextMenuRequested, this, &TfrmLumora::PopupMenu1Popup);
    connect(About1, &QAction::triggered, this, &TfrmLumora::About1Click);
}

void TfrmLumora::PopupMenu1Popup() {
    if (FSession.Files().Empty()) return;
    try {
        const TGioShell shell;
        // At the mouse cursor also when the keyboard asked for the menu.
        TrackShellContextMenu(*PopupMenu1, shell, FSession.CurrentPath(), QCursor::pos());
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TfrmLumora::About1Click() {
    TAboutBox aboutBox(this);
    aboutBox.exec();
}

} // namespace lumora
