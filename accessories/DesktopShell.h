#pragma once

#include <QIcon>
#include <QString>
#include <memory>
#include <vector>

namespace lumora {

// One command the desktop offers for a file.
struct TShellCommand {
    enum class TKind {
        OpenWithDefault, // the application a double-click in the file manager would start
        OpenWith,        // any other application registered for the file's type
        OpenFolder,      // the file manager, on the folder that holds the file
    };
    TKind Kind;
    QString Application; // the application's display name
    QIcon Icon;
};

// The desktop's commands for one file, in the order a file manager offers them.
class IFileContextMenu {
  public:
    virtual ~IFileContextMenu() = default;
    virtual const std::vector<TShellCommand>& Commands() const = 0;
    // Carries out Commands()[verb]. Throws ELumoraError when the desktop cannot carry it out.
    virtual void InvokeCommand(int verb) = 0;
};

// The desktop as the source preview's context menu sees it.
class IDesktopShell {
  public:
    virtual ~IDesktopShell() = default;
    // Throws ELumoraError when the file cannot be found.
    virtual std::unique_ptr<IFileContextMenu> ContextMenuOf(const QString& path) const = 0;
};

} // namespace lumora
