#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/FileBytes.h"
#include "pipeline/core/FileStamp.h"
#include "pipeline/core/LevelCounts.h"
#include "pipeline/core/OptionValues.h"
#include "pipeline/core/Orientation.h"
#include "pipeline/core/ProgressHandler.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace lumora {

// A picture file's bytes and its pixels, as they are stored or as they are seen.
struct TStoredPicture {
    TFileBytes File;
    TBitmap32 Pixels;
    // How Pixels are still to be turned to be seen upright, in EXIF's numbering: 1 when they are upright.
    uint32_t Orientation = kStoredUpright;
};

// How a picture file's pixels are to be turned to be seen upright, from its bytes, in EXIF's numbering.
using TOrientationReader = std::function<uint32_t(std::span<const uint8_t> file)>;

// Reads a picture file and decodes it. Its name must end in an extension the general loader knows (any letter
// case), but the decoder is the one of the format the file's bytes are (PictureFormat): a JPEG named .png is
// read as a JPEG. A TIFF whose name ends in exactly ".tif" or ".tiff" goes through libtiff. When stamp is
// given it receives the stamp of the version of the file that was read. levels, when given, receives the
// picture's level counts when they were counted while it was read (DecodeJpeg), and is emptied otherwise.
// Transparent parts of formats that have them are drawn over the background. The pixels are as stored unless
// orientationOf is given: its answer is then the picture's Orientation, and a JPEG's decoder lays the pixels
// upright as it reads them, which leaves Orientation 1.
TStoredPicture ReadStoredPicture(const std::string& path, const TProgressHandler& onProgress,
                                 TFileStamp* stamp = nullptr, std::optional<TLevelCounts>* levels = nullptr,
                                 TBackground background = TBackground::Black,
                                 const TOrientationReader& orientationOf = {});

// The small copy of its picture that the file keeps for previews, already upright, when its format has one
// (HEIF and AVIF) and the file holds one. None otherwise, and none when the file cannot be read as its bytes
// say: the general loader then reads it or names the fault.
std::optional<TBitmap32> ReadPictureThumbnail(const std::string& path);

// The general loader on bytes already read: finds the decoder of the extension (without its dot, any case).
TBitmap32 DecodePicture(std::span<const uint8_t> data, const std::string& extension,
                        const TProgressHandler& onProgress, TBackground background = TBackground::Black);

// Whether the general loader has a decoder for the extension (without its dot, any case).
bool HasPictureDecoder(const std::string& extension);

// Whether reading the picture at path may draw text, which needs Qt's fonts and so a QGuiApplication; the
// name tells, whatever the file holds.
bool ReadingMayDrawText(const std::string& path);

} // namespace lumora
