/*
 * Decodes a cel in one pass from front to back: header, palette, then pixels. Each read moves the
 * position on, so the order of the reads is the file's layout. Everything the header declares is
 * checked before the bitmap is allocated, and palette colours are converted once, leaving a table
 * lookup per pixel.
 */
#include "pipeline/formats/AutodeskCelDecoder.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"

#include <algorithm>
#include <array>

namespace lumora {

namespace {

constexpr uint16_t kCelMagic = 0x9119;
constexpr size_t kHeaderSize = 32;
constexpr int kPaletteColours = 256;

// Animator stores VGA levels 0 to 63; 63 must become 255.
constexpr uint8_t ExpandLevel(uint8_t level) {
    const unsigned v = std::min<unsigned>(level, 63);
    return uint8_t((v << 2) | (v >> 4));
}

} // namespace

TBitmap32 DecodeAutodeskCel(std::span<const uint8_t> data) {
    TPictureBytes in(data, "Autodesk Animator");
    if (in.U16LE() != kCelMagic) in.Fail("the file does not start with the Animator cel magic number");
    const int width = in.U16LE();
    const int height = in.U16LE();
    in.Skip(4); // position on the screen
    const uint8_t bitsPerPixel = in.U8();
    const uint8_t compression = in.U8();
    if (bitsPerPixel != 8)
        in.Fail(std::to_string(bitsPerPixel) + " bits per pixel are not supported (8 are)");
    if (compression != 0) in.Fail("compression type " + std::to_string(compression) + " is not supported");
    CheckPictureSize(width, height);
    // Twelve bytes have been read by now, so this passes over the other 20 to reach the palette.
    in.Skip(kHeaderSize - in.Position());

    std::array<TColor32, kPaletteColours> palette{};
    for (TColor32& colour : palette) {
        const std::span<const uint8_t> rgb = in.Take(3);
        colour = Color32(ExpandLevel(rgb[0]), ExpandLevel(rgb[1]), ExpandLevel(rgb[2]));
    }
    // Compared after the palette is consumed, so only pixel bytes count.
    if (uint64_t(width) * uint64_t(height) > in.Remaining())
        in.Fail("the file is too short for its " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels");

    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const std::span<const uint8_t> indices = in.Take(size_t(width));
        TColor32* row = bitmap.ScanLine(y);
        // A byte cannot exceed 255, so each index falls inside the 256 colours.
        for (int x = 0; x < width; ++x)
            row[x] = palette[indices[size_t(x)]];
    }
    return bitmap;
}

} // namespace lumora
