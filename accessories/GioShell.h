#pragma once

#include "accessories/DesktopShell.h"

namespace lumora {

// The desktop's commands from the GIO application associations of a file's content type. Applications are
// started directly with the file as their argument, never through a shell.
class TGioShell final : public IDesktopShell {
  public:
    std::unique_ptr<IFileContextMenu> ContextMenuOf(const QString& path) const override;
};

} // namespace lumora
