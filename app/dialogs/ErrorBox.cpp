#include "app/dialogs/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace lumora {

QString ErrorBoxText(const QString& message) {
    return message.endsWith(u'.') ? message : message + u'.';
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    // The application name defaults to the executable's file name without its extension.
    QMessageBox::critical(parent, QCoreApplication::applicationName(), ErrorBoxText(message));
}

} // namespace lumora
