/*
 * Makes composed texts displayable; a lone line feed or carriage return stays.
 */
#include "app/panels/DisplayedText.h"

namespace lumora {

QString DisplayedText(const QString& composed) {
    QString shown = composed;
    return shown.replace(QString::fromUtf16(kComposedLineBreak), QStringLiteral("\n"));
}

} // namespace lumora
