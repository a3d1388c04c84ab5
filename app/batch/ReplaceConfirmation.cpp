/*
 * Asks for consent before a batch replaces originals. The text is chosen by the number of pictures
 * and by whether the originals go to the Trash, the box is built around it, and the modal call
 * reduces the answer to a bool. The Trash flag only selects the wording here; nothing is moved.
 */
#include "app/batch/ReplaceConfirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lumora {

// Singular and plural are whole sentences of their own, so that a translation can word each
// freely. With 12 pictures the first one reads "Replace the originals of 12 pictures with their
// results?".
QString ReplaceConfirmationText(int pictures, bool trashOriginals) {
    if (pictures == 1)
        return QCoreApplication::translate("ReplaceConfirmation",
                                           "Replace the original of 1 picture with its result?\n\n") +
               (trashOriginals
                    ? QCoreApplication::translate(
                          "ReplaceConfirmation",
                          "The original goes to the Trash, where the file manager can restore it.")
                    : QCoreApplication::translate("ReplaceConfirmation",
                                                  "No backup is kept: the original is lost for good."));
    // The number is filled in before the second sentence is appended, so arg() sees only the
    // first.
    return QCoreApplication::translate("ReplaceConfirmation",
                                       "Replace the originals of %1 pictures with their results?\n\n")
               .arg(pictures) +
           (trashOriginals
                ? QCoreApplication::translate(
                      "ReplaceConfirmation",
                      "The originals go to the Trash, where the file manager can restore them.")
                : QCoreApplication::translate("ReplaceConfirmation",
                                              "No backup is kept: the originals are lost for good."));
}

std::unique_ptr<QMessageBox> CreateReplaceConfirmation(QWidget* owner, int pictures, bool trashOriginals) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QCoreApplication::translate("ReplaceConfirmation", "Replace Original"),
        ReplaceConfirmationText(pictures, trashOriginals), QMessageBox::Yes | QMessageBox::No, owner);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // A message box presses a button by its underlined letter alone: a letter typed on after Enter must not
    // answer Yes.
    box->button(QMessageBox::Yes)->setText(QCoreApplication::translate("ReplaceConfirmation", "Yes"));
    return box;
}

bool AskToReplaceOriginals(QWidget* owner, int pictures, bool trashOriginals) {
    // Every answer but Yes gives false, and the batch form then makes no batch.
    return CreateReplaceConfirmation(owner, pictures, trashOriginals)->exec() == QMessageBox::Yes;
}

} // namespace lumora
