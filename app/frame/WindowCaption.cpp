/*
 * Joins the fixed prefix to the version text; an empty version leaves "Lumora v".
 */
#include "app/frame/WindowCaption.h"

#include "app/frame/udmMain.h"

namespace lumora {

QString WindowCaption(const TdmMain& dataModule, const QString& executablePath) {
    return QStringLiteral("Lumora v") + dataModule.GetFileVersionText(executablePath);
}

} // namespace lumora
