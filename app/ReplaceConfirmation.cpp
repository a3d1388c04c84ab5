/*
 * Builds the question shown before source files are overwritten and reduces its answer to a bool.
 */
#include "app/ReplaceConfirmation.h"

#include "app/DisplayedText.h"

#include <QMessageBox>

namespace lumora {

std::unique_ptr<QMessageBox> CreateReplaceConfirmation(QWidget* owner) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QStringLiteral("Replace Original"),
        DisplayedText(
            QStringLiteral("Do you want to replace the original file(s) \n\r with loosing all source data?")),
        QMessageBox::Yes | QMessageBox::No, owner);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

bool AskToReplaceOriginals(QWidget* owner) {
    // The box is destroyed when this statement ends; closing it without Yes gives false.
    return CreateReplaceConfirmation(owner)->exec() == QMessageBox::Yes;
}

} // namespace lumora
