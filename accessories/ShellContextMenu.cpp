#include "accessories/ShellContextMenu.h"

#include "accessories/DesktopShell.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace lumora {

namespace {

// Empties the popup when the call ends, however it ends. Submenus are children of the popup that clearing
// it would keep, so they go too.
class TPopupCleaner {
  public:
    explicit TPopupCleaner(QMenu& popup) : FPopup(popup) {}
    ~TPopupCleaner() {
        FPopup.setDefaultAction(nullptr);
        FPopup.clear();
        qDeleteAll(FPopup.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    }
    TPopupCleaner(const TPopupCleaner&) = delete;
    TPopupCleaner& operator=(const TPopupCleaner&) = delete;

  private:
    QMenu& FPopup;
};

QString Caption(const TShellCommand& command) {
    switch (command.Kind) {
    case TShellCommand::TKind::OpenWithDefault:
        return QCoreApplication::translate("ShellContextMenu", "Open With %1").arg(command.Application);
    case TShellCommand::TKind::OpenWith:
        return command.Application; // in the "Open With" submenu
    case TShellCommand::TKind::OpenFolder:
        return QCoreApplication::translate("ShellContextMenu", "Open Containing Folder");
    }
    return command.Application;
}

// Adds the commands in their order, each with its identifier; the other applications share one submenu.
void QueryContextMenu(QMenu& popup, const std::vector<TShellCommand>& commands) {
    QMenu* otherApplications = nullptr;
    const int count = std::min<int>(int(commands.size()), kLastShellCommand - kFirstShellCommand + 1);
    for (int index = 0; index < count; ++index) {
        const TShellCommand& command = commands[index];
        QMenu* menu = &popup;
        if (command.Kind == TShellCommand::TKind::OpenWith) {
            if (!otherApplications)
                otherApplications =
                    popup.addMenu(QCoreApplication::translate("ShellContextMenu", "Open With"));
            menu = otherApplications;
        } else if (command.Kind == TShellCommand::TKind::OpenFolder && !popup.isEmpty()) {
            popup.addSeparator();
        }
        QAction* action = menu->addAction(command.Icon, Caption(command));
        action->setData(kFirstShellCommand + index);
        if (command.Kind == TShellCommand::TKind::OpenWithDefault) popup.setDefaultAction(action);
    }
}

} // namespace

void TrackShellContextMenu(QMenu& popup, const IDesktopShell& shell, const QString& path, QPoint position) {
    const TPopupCleaner cleaner(popup);
    const std::unique_ptr<IFileContextMenu> contextMenu = shell.ContextMenuOf(path);
    QueryContextMenu(popup, contextMenu->Commands());
    if (popup.isEmpty()) return; // nothing to show
    const QAction* chosen = popup.exec(position);
    const int command = chosen ? chosen->data().toInt() : 0;
    if (command != 0) contextMenu->InvokeCommand(command - kFirstShellCommand);
}

} // namespace lumora
