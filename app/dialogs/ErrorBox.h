#pragma once

#include <QString>

class QWidget;

namespace lumora {

// The text the standard error box shows: the message with a full stop added when it does not end in one.
QString ErrorBoxText(const QString& message);

// The application's standard error box: error icon, captioned with the application title.
void ShowErrorBox(QWidget* parent, const QString& message);

} // namespace lumora
