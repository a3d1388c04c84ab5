#pragma once

#include <QPoint>
#include <QString>

class QMenu;

namespace lumora {

class IDesktopShell;

// The identifiers the desktop's commands get in the popup menu; the command chosen is carried out with the
// verb identifier - kFirstShellCommand.
constexpr int kFirstShellCommand = 1;
constexpr int kLastShellCommand = 0x7FFF;

// Fills the empty popup with the desktop's commands for the file at path, shows it at position and carries
// out the command chosen; a dismissed menu carries out nothing. The popup is empty again afterwards, also
// after a failure, so that each popup starts from an empty menu. Throws ELumoraError.
void TrackShellContextMenu(QMenu& popup, const IDesktopShell& shell, const QString& path, QPoint position);

} // namespace lumora
