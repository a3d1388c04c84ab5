#include "app/batch/ReplaceConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace lumora {

QString ReplaceConfirmationText(int pictures, bool trashOriginals) {
    if (pictures == 1)
        return QStringLiteral("Replace the original of 1 picture with its result?\n\n") +
               (trashOriginals
                    ? QStringLiteral("The original goes to the Trash, where the file manager can restore it.")
                    : QStringLiteral("No backup is kept: the original is lost for good."));
    return QStringLiteral("Replace the originals of %1 pictures with their results?\n\n").arg(pictures) +
           (trashOriginals
                ? QStringLiteral("The originals go to the Trash, where the file manager can restore them.")
                : QStringLiteral("No backup is kept: the originals are lost for good."));
}

std::unique_ptr<QMessageBox> CreateReplaceConfirmation(QWidget* owner, int pictures, bool trashOriginals) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("Replace Original"),
                                             ReplaceConfirmationText(pictures, trashOriginals),
                                             QMessageBox::Yes | QMessageBox::No, owner);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // A message box presses a button by its underlined letter alone: a letter typed on after Enter must not
    // answer Yes.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Yes"));
    return box;
}

bool AskToReplaceOriginals(QWidget* owner, int pictures, bool trashOriginals) {
    return CreateReplaceConfirmation(owner, pictures, trashOriginals)->exec() == QMessageBox::Yes;
}

} // namespace lumora
