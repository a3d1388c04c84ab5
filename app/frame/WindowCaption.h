#pragma once

#include <QString>

namespace lumora {

class TdmMain;

// The main window's caption: the stored caption "Lumora", " v", and the version of the named executable.
QString WindowCaption(const TdmMain& dataModule, const QString& executablePath);

} // namespace lumora
