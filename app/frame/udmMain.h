#pragma once

#include <QString>

namespace lumora {

// The data module: created before the main window, holds no state.
class TdmMain {
  public:
    // "major.minor" of the named executable's file version, or an empty text when it carries none.
    QString GetFileVersionText(const QString& fileName) const;
};

} // namespace lumora
