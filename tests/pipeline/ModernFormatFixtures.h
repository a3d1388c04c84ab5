#pragma once

#include "pipeline/core/Bitmap32.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/HeifColourConversion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::test {

// HEIF/AVIF, WebP and GIF files made in code, with the metadata phones and web tools put in them.

// The picture size limit set for as long as it lives.
struct TScopedPixelLimit {
    uint64_t Saved = MaxPicturePixels();
    explicit TScopedPixelLimit(uint64_t pixels) { SetMaxPicturePixels(pixels); }
    ~TScopedPixelLimit() { SetMaxPicturePixels(Saved); }
    TScopedPixelLimit(const TScopedPixelLimit&) = delete;
    TScopedPixelLimit& operator=(const TScopedPixelLimit&) = delete;
};

enum class THeifCodec { Hevc, Av1 };

struct THeifContent {
    THeifCodec Codec = THeifCodec::Hevc;
    // EXIF numbering; libheif stores it as the file's rotation and mirror, so a reader shows the picture
    // turned by it.
    int Orientation = 1;
    bool Alpha = false;                 // keep the picture's alpha (otherwise it is dropped)
    bool PremultipliedAlpha = false;    // grids only: the alpha marked as premultiplied into the colours
    int BitDepth = 8;                   // 8, or 10 for a picture coded from 16-bit samples
    bool Lossless = true;               // otherwise quality 90
    std::string Chroma = {};            // the lossy coding's chroma subsampling ("420", "422"); the coder's own
    // libheif's defaults for old readers: a picture its HEVC coder pads is wrapped in a grid of one tile that
    // crops it, and an HEVC picture states no nclx colours. Off: one coded item cropped by a clean aperture,
    // with its colours stated.
    bool OldReaderWorkarounds = true;
    std::vector<uint8_t> ExifTiff = {}; // the bare TIFF structure; libheif adds the offset in front
    std::vector<uint8_t> Profile = {};
    std::string Xmp = {};
    // A thumbnail coded from this picture, scaled to fit ThumbnailSide and stored without the picture's
    // rotation and mirror; none when null.
    const TBitmap32* Thumbnail = nullptr;
    int ThumbnailSide = 0;
};

// The picture as a HEIC or AVIF file through libheif's own encoders (x265, aom).
std::vector<uint8_t> HeifOf(const TBitmap32& picture, const THeifContent& content = {});

// One grid of a HEIF file made of grids: Columns x Rows references to the item below it, the size it
// states in its own data and its ispe property, and further properties of its own (whole boxes, listed
// after its ispe: a crop, rotation or mirror).
struct THeifGrid {
    int Columns = 1, Rows = 1;
    uint32_t Width = 0, Height = 0;
    std::vector<std::vector<uint8_t>> Properties = {};
};

// A HEIF file whose primary picture is grids[0], each grid made of the next repeated, the last of the tile
// coded once as HeifOf codes it (from the content's codec, depth, quality and alpha), so that a picture of
// phone size or a chain of thousands of grids stays a small file. With alpha, the tile's alpha picture is
// laid out in grids of the same layouts (without their further properties), the alpha picture of grids[0].
std::vector<uint8_t> HeifOfGrids(const TBitmap32& tile, const std::vector<THeifGrid>& grids,
                                 const THeifContent& content = {});

// The properties that crop (clean aperture: width, height and the centre's offset, each a fraction),
// rotate (counter-clockwise, in quarter turns) and mirror (about axis 0 or 1) an item.
struct TCleanAperture {
    uint32_t Width, WidthDivisor, Height, HeightDivisor;
    int32_t HorizontalOffset, HorizontalOffsetDivisor, VerticalOffset, VerticalOffsetDivisor;
};
std::vector<uint8_t> CleanApertureProperty(const TCleanAperture& aperture);
std::vector<uint8_t> RotationProperty(int quarterTurns);
std::vector<uint8_t> MirrorProperty(int axis);

// The file with its first ispe property rewritten to declare width x height, whatever its stream codes.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> heif, uint32_t width, uint32_t height);

// The file with its nclx colour property rewritten to the given code points and range, or, without a
// description, hidden in a free box, so that the stream's own description holds.
std::vector<uint8_t> WithColourDescription(std::vector<uint8_t> heif,
                                           const std::optional<THeifColourDescription>& description);

// A RIFF chunk: type, little-endian size, data and the padding byte of an odd size.
std::vector<uint8_t> RiffChunk(std::string_view type, const std::vector<uint8_t>& data);

// The picture as an extended WebP file (Qt's lossless writer for the pixels) with the given chunks: ICCP
// and XMP are flagged in the VP8X chunk as the format asks; ICCP goes before the picture, the others after.
std::vector<uint8_t> WebpOf(const TBitmap32& picture, const std::vector<std::vector<uint8_t>>& chunks = {});

// GIF LZW codes packed low bit first, each as wide as a reader expects it: minimumBits + 1 after a clear
// code, one bit more each time the reader's next free code reaches the next power of two, at most 12.
std::vector<uint8_t> PackGifCodes(const std::vector<uint16_t>& codes, int minimumBits);

// The LZW codes of the indices: a clear code, then a new one after every `clearEvery` indices, and the end
// code. When the table is full the codes go on at 12 bits without a clear.
std::vector<uint16_t> GifLzwCodes(const std::vector<uint8_t>& indices, int minimumBits,
                                  size_t clearEvery = SIZE_MAX);

// Bytes cut into sub-blocks of at most blockSize bytes, each led by its size, and the empty block that ends
// them.
std::vector<uint8_t> GifSubBlocks(const std::vector<uint8_t>& bytes, size_t blockSize = 255);

// A GIF of the given frames (all of one size, at most 256 colours each, every pixel with alpha 0 or 255;
// transparent pixels use a transparent palette entry).
std::vector<uint8_t> GifOf(const std::vector<TBitmap32>& frames);

} // namespace lumora::test
