#pragma once

#include "pipeline/adjust/TargetSize.h"
#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/FileStamp.h"
#include "pipeline/core/JobOptions.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/ProgressHandler.h"

#include <optional>
#include <string>
#include <vector>

namespace lumora {

// The three steps that turn a picture file into its written result. The window runs them on its workers
// around its previews; lumora-batch runs them one after another.

// Reads the file into a new bitmap that resamples with the cubic kernel. sourceStamp, when given, receives
// the stamp of the version read, for SavePicture; levels, the picture's level counts for BuildDstPicture
// when reading could count them on the way (ReadPicture). Transparent parts are drawn over the background.
TBitmap32 LoadSourcePicture(const std::string& path, const TProgressHandler& onProgress,
                            TFileStamp* sourceStamp = nullptr, std::optional<TLevelCounts>* levels = nullptr,
                            TBackground background = TBackground::Black);

// The picture for a small preview that resamples with the cubic kernel: the file's own thumbnail when it
// keeps one (ReadPictureThumbnail), so that a large photograph shows quickly; the picture itself otherwise.
TBitmap32 LoadPreviewPicture(const std::string& path);

// The destination picture made from the source picture, changed in place: the colours stretched when the
// options enhance them, and the resampling kernel the options choose. knownLevels, when given, are the
// source's level counts from LoadSourcePicture.
TBitmap32 BuildDstPicture(TBitmap32&& source, const IJobOptionsSource& options,
                          const TProgressHandler& onProgress, const TLevelCounts* knownLevels = nullptr);
// The same, leaving source as it is (the window keeps showing it): the stretched colours are written to a
// new picture instead of a copy being stretched.
TBitmap32 BuildDstPicture(const TBitmap32& source, const IJobOptionsSource& options,
                          const TProgressHandler& onProgress, const TLevelCounts* knownLevels = nullptr);

// True when BuildDstPicture makes the same picture under both options, from a source read under them: a
// destination picture built under one is the one the other would build.
bool BuildsAlike(const TJobOptions& first, const TJobOptions& second);

// The width and height at which SavePicture writes dst: fitted within the options' size when they resize.
TTargetSize ResultSize(const TBitmap32& dst, const TJobOptions& options);

// The picture SavePicture encodes from dst, the destination picture of the source at path: fitted within the
// options' size, sharpened and watermarked as they say.
TBitmap32 ResultPicture(const std::string& path, const TBitmap32& dst, const TJobOptions& options);

// What SavePicture wrote, and in replace mode where the original went.
struct TSavedPicture {
    std::string Destination; // the path written
    std::string Trashed;     // where the replaced original lies in the Trash; empty when none went there
    std::vector<std::string> MetadataLeftOut; // what of the source's metadata the result could not carry
};

// Writes the destination picture of the source at path as JPEG to its planned destination (PlanDestinations).
// An empty picture fails before any file is touched. When the destination is the source itself (replacing),
// the original goes to the Trash first unless the options keep no backup, and the save fails with the
// original kept where it cannot; when sourceStamp is given, a source that is no longer the version read is
// kept and the save fails.
TSavedPicture SavePicture(const std::string& path, const TBitmap32& dst, const IJobOptionsSource& options,
                          const std::string& destination, const TFileStamp* sourceStamp);
// The same for a picture the caller gives away: the steps that change pixels work on it in place, so a large
// picture is not held twice.
TSavedPicture SavePicture(const std::string& path, TBitmap32&& dst, const IJobOptionsSource& options,
                          const std::string& destination, const TFileStamp* sourceStamp);

// The same for a picture saved on its own: its destination is planned as for a batch of one, and a refused
// one fails. An empty path writes nothing and returns an empty destination.
TSavedPicture SavePicture(const std::string& path, const TBitmap32& dst, const IJobOptionsSource& options,
                          const TFileStamp* sourceStamp = nullptr);

} // namespace lumora
