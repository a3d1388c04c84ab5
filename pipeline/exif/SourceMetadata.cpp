#include "pipeline/exif/SourceMetadata.h"

#include "pipeline/core/FileBytes.h"
#include "pipeline/core/FileHead.h"
#include "pipeline/core/LumoraError.h"
#include "pipeline/exif/HeifMetadata.h"
#include "pipeline/exif/JpegMetadata.h"
#include "pipeline/exif/PngMetadata.h"
#include "pipeline/exif/TiffMetadata.h"
#include "pipeline/exif/WebpMetadata.h"
#include "pipeline/formats/PictureSignature.h"

#include <array>

namespace lumora {

namespace {

TSourceMetadata ReadJpegMetadata(std::span<const uint8_t> jpeg) {
    return JpegMetadata(ReadExifSegments(jpeg));
}

struct TMetadataReader {
    const char* Format; // as PictureFormat names it
    TSourceMetadata (*Read)(std::span<const uint8_t> file);
};

// One reader per format, JPEG's under each of its names. A format whose decoder hands over its pixels as
// stored adds its reader here, so that loading turns them upright and the result carries the rest (EXIF as
// an APP1 segment, the profile, XMP).
constexpr std::array kReaders{
    TMetadataReader{"jpg", ReadJpegMetadata},  TMetadataReader{"jpeg", ReadJpegMetadata},
    TMetadataReader{"jpe", ReadJpegMetadata},  TMetadataReader{"jfif", ReadJpegMetadata},
    TMetadataReader{"png", ReadPngMetadata},   TMetadataReader{"tif", ReadTiffMetadata},
    TMetadataReader{"tiff", ReadTiffMetadata}, TMetadataReader{"heic", ReadHeifMetadata},
    TMetadataReader{"heif", ReadHeifMetadata}, TMetadataReader{"hif", ReadHeifMetadata},
    TMetadataReader{"avif", ReadHeifMetadata}, TMetadataReader{"webp", ReadWebpMetadata},
};

const TMetadataReader* FindReader(const std::string& format) {
    for (const TMetadataReader& reader : kReaders)
        if (format == reader.Format) return &reader;
    return nullptr;
}

} // namespace

TSourceMetadata ReadSourceMetadata(std::span<const uint8_t> file, const std::string& path) {
    const TMetadataReader* reader = FindReader(PictureFormat(file, path));
    return reader ? reader->Read(file) : TSourceMetadata();
}

TSourceMetadata ReadSourceMetadata(const std::string& path) {
    TFileHead source(path);
    const TMetadataReader* reader = FindReader(PictureFormat(source.Head(kPictureSignatureBytes), path));
    if (!reader) return {};
    // A JPEG keeps its metadata in front of the picture data, so only the head is read.
    if (reader->Read == ReadJpegMetadata) return JpegMetadata(ReadExifSegments(source));
    try {
        return reader->Read(ReadFileBytes(path));
    } catch (const ELumoraError&) {
        return {}; // metadata never makes a save fail
    }
}

} // namespace lumora
