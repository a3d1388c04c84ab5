#pragma once

#include "pipeline/core/UniqueFd.h"

#include <string>
#include <sys/types.h>

namespace lumora {

// A trash of the freedesktop.org layout, open: files/ holds what was trashed, info/ a NAME.trashinfo for
// each, naming its original path (absolute for the home trash, relative to the volume's top for a volume's
// own trash), which the file manager restores it to.
struct TTrashFolder {
    std::string Path;   // the trash folder itself
    std::string TopDir; // a volume's trash: the top of the volume; empty for the home trash
    TUniqueFd Files;
    TUniqueFd Info;
};

// The trash that takes a file of the folder (an absolute path without links) on the device: the home trash
// ($XDG_DATA_HOME/Trash) for a file on its file system, otherwise the volume's own ($topdir/.Trash/$uid
// where .Trash is a real folder with the sticky bit, else $topdir/.Trash-$uid), and where the volume takes
// none, the home trash after all. Missing folders are made, readable by the user alone. Throws ELumoraError
// with the reason when no trash can be used.
TTrashFolder OpenTrashFor(const std::string& folder, dev_t device);

} // namespace lumora
