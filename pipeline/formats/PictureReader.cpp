/*
 * Turns a picture file into pixels with a decoder chosen from one table of extensions.
 * ReadStoredPicture checks the name's extension, reads the bytes, asks PictureFormat what they
 * are, and sends them to libtiff or through DecodeWithLevels to a decoder of the table. The small
 * Read functions give the decoders one common signature, so that an entry can hold a plain
 * function pointer; comparing that pointer also tells JPEG and HEIF entries from the rest. An
 * unknown extension or a picture without pixels ends in ELumoraError.
 */
#include "pipeline/formats/PictureReader.h"

#include "pipeline/core/FileBytes.h"
#include "pipeline/core/FileHead.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/formats/AutodeskCelDecoder.h"
#include "pipeline/formats/DrawingModule.h"
#include "pipeline/formats/PictureSignature.h"
#include "pipeline/formats/SgiDecoder.h"
#include "pipeline/formats/TargaDecoder.h"
#include "pipeline/formats/bmp/BmpDecoder.h"
#include "pipeline/formats/bmp/IcoDecoder.h"
#include "pipeline/formats/heif/HeifDecoder.h"
#include "pipeline/formats/jpeg/JpegDecoder.h"
#include "pipeline/formats/png/PngDecoder.h"
#include "pipeline/formats/tiff/TiffLoader.h"
#include "pipeline/formats/web/GifDecoder.h"
#include "pipeline/formats/web/WebpDecoder.h"

#include <array>

namespace lumora {

namespace {

// Decoders of formats that may hold transparent parts draw them over the background.
using TDecodeFunction = TBitmap32 (*)(std::span<const uint8_t>, const TProgressHandler&, TBackground);

struct TDecoderEntry {
    const char* Extension; // lower case, without the dot
    // Also compared with ReadJpeg and ReadHeif below to recognise those formats, whichever of
    // their extensions led to the entry.
    TDecodeFunction Decode;
};

// Neither level counts nor an orientation fit this signature, so DecodeWithLevels calls DecodeJpeg
// itself when they matter. The background is dropped because JPEG pixels come out opaque.
TBitmap32 ReadJpeg(std::span<const uint8_t> data, const TProgressHandler& onProgress, TBackground) {
    return DecodeJpeg(data, onProgress);
}
TBitmap32 ReadPng(std::span<const uint8_t> data, const TProgressHandler&, TBackground background) {
    return DecodePngOverBackground(data, background);
}
TBitmap32 ReadBmp(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DecodeBmp(data);
}
// Reached through DecodePicture, which knows no file name, and for TIFF bytes whose name does not
// end in exactly .tif or .tiff. The output is silenced first, as Qt's TIFF reader is built on
// libtiff.
TBitmap32 ReadTiffWithQt(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    SilenceLibtiffOutput();
    return DrawingModule("Reading TIFF pictures with Qt's reader").DecodeWithQtReader(data, "tiff");
}
TBitmap32 ReadIco(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DecodeIco(data);
}
TBitmap32 ReadWmf(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DrawingModule("Reading WMF pictures").DecodeWmf(data);
}
TBitmap32 ReadEmf(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DrawingModule("Reading EMF pictures").DecodeEmf(data);
}
TBitmap32 ReadTarga(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DecodeTarga(data);
}
TBitmap32 ReadSgi(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DecodeSgi(data);
}
TBitmap32 ReadAutodeskCel(std::span<const uint8_t> data, const TProgressHandler&, TBackground) {
    return DecodeAutodeskCel(data);
}
TBitmap32 ReadHeif(std::span<const uint8_t> data, const TProgressHandler&, TBackground background) {
    return DecodeHeif(data, background);
}
TBitmap32 ReadWebp(std::span<const uint8_t> data, const TProgressHandler&, TBackground background) {
    return DecodeWebp(data, background);
}
TBitmap32 ReadGif(std::span<const uint8_t> data, const TProgressHandler&, TBackground background) {
    return DecodeGif(data, background);
}

// One entry per extension; jpe and jfif are JPEG names too.
constexpr std::array kDecoders{
    TDecoderEntry{"bmp", ReadBmp},         TDecoderEntry{"jpg", ReadJpeg},
    TDecoderEntry{"jpeg", ReadJpeg},       TDecoderEntry{"jpe", ReadJpeg},
    TDecoderEntry{"jfif", ReadJpeg},       TDecoderEntry{"png", ReadPng},
    TDecoderEntry{"tif", ReadTiffWithQt},  TDecoderEntry{"tiff", ReadTiffWithQt},
    TDecoderEntry{"ico", ReadIco},         TDecoderEntry{"wmf", ReadWmf},
    TDecoderEntry{"emf", ReadEmf},         TDecoderEntry{"tga", ReadTarga},
    TDecoderEntry{"vst", ReadTarga},       TDecoderEntry{"icb", ReadTarga},
    TDecoderEntry{"vda", ReadTarga},       TDecoderEntry{"win", ReadTarga},
    TDecoderEntry{"bw", ReadSgi},          TDecoderEntry{"rgb", ReadSgi},
    TDecoderEntry{"cel", ReadAutodeskCel}, TDecoderEntry{"pic", ReadAutodeskCel},
    TDecoderEntry{"heic", ReadHeif},       TDecoderEntry{"heif", ReadHeif},
    TDecoderEntry{"hif", ReadHeif},        TDecoderEntry{"avif", ReadHeif},
    TDecoderEntry{"webp", ReadWebp},       TDecoderEntry{"gif", ReadGif},
};

// The table's names are lower case, so lowering the key makes the search ignore letter case. An
// empty extension, or one that still has its dot, matches no entry and gives null. The pointer
// stays valid, as the table is static.
const TDecoderEntry* FindDecoder(const std::string& extension) {
    const std::string key = AsciiLowerCase(extension);
    for (const TDecoderEntry& entry : kDecoders)
        if (key == entry.Extension) return &entry;
    return nullptr;
}

[[noreturn]] void ThrowUnknownExtension(const std::string& extension) {
    throw ELumoraError(extension.empty()
                           ? std::string("Unknown picture file extension (the file name has none)")
                           : "Unknown picture file extension (." + extension + ")");
}

} // namespace

bool HasPictureDecoder(const std::string& extension) {
    return FindDecoder(extension) != nullptr;
}

bool ReadingMayDrawText(const std::string& path) {
    // Metafiles play their text records with Qt's fonts; no signature leads to them, only the name.
    const std::string extension = AsciiLowerCase(ExtractFileExt(path));
    // ExtractFileExt keeps the dot, unlike the names in kDecoders.
    return extension == ".wmf" || extension == ".emf";
}

TBitmap32 DecodePicture(std::span<const uint8_t> data, const std::string& extension,
                        const TProgressHandler& onProgress, TBackground background) {
    const TDecoderEntry* decoder = FindDecoder(extension);
    // Needed for direct callers; ReadStoredPicture has already refused unknown names by the time
    // it gets here.
    if (!decoder) ThrowUnknownExtension(extension);
    return decoder->Decode(data, onProgress, background);
}

std::optional<TBitmap32> ReadPictureThumbnail(const std::string& path) {
    // The format is told from the first kPictureSignatureBytes bytes, so the whole file is read
    // just for the formats that can have a thumbnail.
    const TDecoderEntry* decoder =
        FindDecoder(PictureFormat(TFileHead(path).Head(kPictureSignatureBytes), path));
    // The heic, heif, hif and avif entries share ReadHeif, so this one comparison covers them.
    if (!decoder || decoder->Decode != ReadHeif) return std::nullopt;
    try {
        // libheif applies the thumbnail's own rotation and mirror, as it does the picture's.
        return DecodeHeifThumbnail(ReadFileBytes(path));
    } catch (const ELumoraError&) {
        return std::nullopt;
    }
}

namespace {

// The general loader; a JPEG picture's level counts come with it when levels asks for them, and it is laid
// out as its orientation says.
TBitmap32 DecodeWithLevels(std::span<const uint8_t> data, const std::string& extension,
                           const TProgressHandler& onProgress, std::optional<TLevelCounts>* levels,
                           TBackground background, uint32_t& orientation) {
    // ReadJpeg can neither count levels nor turn pixels, so a JPEG that needs either goes straight
    // to DecodeJpeg. With orientation 6 a JPEG comes back turned and orientation becomes 1; a PNG
    // with 6 comes back as stored and keeps 6, which tells the caller that the turn is still to be
    // made.
    const TDecoderEntry* decoder = FindDecoder(extension);
    if (decoder && decoder->Decode == ReadJpeg && (levels || orientation != kStoredUpright)) {
        TBitmap32 picture = DecodeJpeg(data, onProgress, levels, orientation);
        // Without this the caller would turn pixels that are upright already.
        orientation = kStoredUpright;
        return picture;
    }
    return DecodePicture(data, extension, onProgress, background);
}

} // namespace

TStoredPicture ReadStoredPicture(const std::string& path, const TProgressHandler& onProgress,
                                 TFileStamp* stamp, std::optional<TLevelCounts>* levels,
                                 TBackground background, const TOrientationReader& orientationOf) {
    // Emptied before anything can throw, so counts of an earlier picture are not taken for this
    // one's after a failure or for a format that counts none.
    if (levels) levels->reset();
    const std::string extension = ExtractFileExt(path);
    const std::string bare = extension.empty() ? extension : extension.substr(1);
    // The name is checked before the file is read, so an unknown extension is refused even when
    // the bytes are of a known format.
    if (!HasPictureDecoder(bare)) ThrowUnknownExtension(bare);
    TStoredPicture picture{.File = ReadFileBytes(path, stamp), .Pixels = {}};
    // Must come before decoding: DecodeWithLevels hands this value to the JPEG decoder and resets
    // it once the pixels are upright.
    if (orientationOf) picture.Orientation = orientationOf(picture.File);
    // Replace mode writes JPEG data under the original's name, so the bytes choose the decoder.
    const std::string format = PictureFormat(picture.File, path);
    // Only the lower-case spellings go to libtiff; "photo.TIF" is read by the general loader.
    const bool throughLibtiff =
        (extension == ".tiff" || extension == ".tif") && (format == "tif" || format == "tiff");
    // Name and bytes must both say TIFF here: a JPEG named photo.tif has the format jpg and takes
    // the other branch. On this path levels stays empty and Orientation keeps the reader's answer.
    if (throughLibtiff)
        AssignBottomUp(picture.Pixels, LoadTiffBitmap(picture.File, path));
    else
        picture.Pixels = DecodeWithLevels(picture.File, format, onProgress, levels, background, picture.Orientation);
    if (picture.Pixels.Empty()) throw ELumoraError("The picture in '" + path + "' has no pixels");
    return picture;
}

} // namespace lumora
