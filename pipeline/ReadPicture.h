#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/FileStamp.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/OptionValues.h"
#include "pipeline/core/ProgressHandler.h"

#include <optional>
#include <string>

namespace lumora {

// Reads a picture file whole, as every step after it sees the picture: its pixels (ReadStoredPicture, whose
// rules choose the decoder) turned upright as the file's metadata says (ReadSourceMetadata). When stamp is
// given it receives the stamp of the version of the file that was read. levels, when given, receives the
// stored picture's level counts when they were counted while it was read, and is emptied otherwise.
// Transparent parts are drawn over the background.
TBitmap32 ReadPicture(const std::string& path, const TProgressHandler& onProgress,
                      TFileStamp* stamp = nullptr, std::optional<TLevelCounts>* levels = nullptr,
                      TBackground background = TBackground::Black);

} // namespace lumora
