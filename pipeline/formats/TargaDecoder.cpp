/*
 * Decodes Targa pictures, plain or run-length packed, whose pixels are colour-mapped, true-colour
 * or grey. ReadHeader checks the header, fills the palette when the pixels need one and leaves the
 * cursor at the first pixel. DecodeTarga compares the declared size with the bytes left and
 * reserves the bitmap. Its loop then has TTargaPixelReader turn the next bytes into a colour and
 * TTargaPixelSink place it, until the sink has no pixel left to fill; bytes after that are not
 * looked at.
 */
#include "pipeline/formats/TargaDecoder.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"

#include <vector>

namespace lumora {

namespace {

enum class TTargaKind { ColourMapped, TrueColour, Grey };

struct TTargaHeader {
    TTargaKind Kind = TTargaKind::TrueColour;
    bool RunLength = false;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    bool TopToBottom = false;
    bool RightToLeft = false;
};

// Fills the low three bits with the top three, so that the range ends match: 0 stays 0, and 31
// gives 248 | 7 = 255.
constexpr uint8_t Expand5To8(unsigned c) {
    return uint8_t((c << 3) | (c >> 2));
}

// Red, green and blue take five bits each from bit 14 down. Bit 15 is ignored, and the colour is
// opaque.
TColor32 Colour16(uint16_t v) {
    return Color32(Expand5To8((v >> 10) & 31), Expand5To8((v >> 5) & 31), Expand5To8(v & 31));
}

// Colour-map entries and true-colour pixels share one layout per depth; a map's entries of 8 bits are grey.
TColor32 ReadColour(std::span<const uint8_t> b, int bits) {
    // The span must hold the depth rounded up to whole bytes, so two for 15 bits.
    switch (bits) {
    case 8:
        return Color32(b[0], b[0], b[0]);
    case 15:
    case 16:
        return Colour16(uint16_t(b[0] | (b[1] << 8)));
    case 24:
        return Color32(b[2], b[1], b[0]);
    // This is 32 bits, the one depth left that the checks in ReadHeader let through. The file's
    // order is blue, green, red, alpha.
    default:
        return Color32(b[2], b[1], b[0], b[3]);
    }
}

// Depths shared by map entries and true-colour pixels. The 8-bit case is left out because it is
// valid for map entries but not for true-colour pixels.
bool IsColourDepth(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Reads the header, the ID field and the colour map in file order, so that in ends at the pixel
// data. paletteFirst receives the pixel value that stands for palette[0].
TTargaHeader ReadHeader(TPictureBytes& in, std::vector<TColor32>& palette, int& paletteFirst) {
    TTargaHeader header;
    const uint8_t idLength = in.U8();
    const uint8_t colourMapType = in.U8();
    const uint8_t imageType = in.U8();
    paletteFirst = in.U16LE();
    const int paletteLength = in.U16LE();
    const int paletteBits = in.U8();
    in.Skip(4); // origin on the screen: not part of the picture
    header.Width = in.U16LE();
    header.Height = in.U16LE();
    header.BitsPerPixel = in.U8();
    const uint8_t descriptor = in.U8();
    header.RightToLeft = (descriptor & 0x10) != 0;
    header.TopToBottom = (descriptor & 0x20) != 0;

    const bool known = (imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11);
    if (!known) in.Fail("image type " + std::to_string(imageType) + " is not a picture this reader knows");
    header.RunLength = imageType >= 9;
    constexpr TTargaKind kKinds[] = {TTargaKind::ColourMapped, TTargaKind::TrueColour, TTargaKind::Grey};
    // Run-length types are the plain ones plus 8, so the low three bits give the kind of both: 2
    // and 10 each lead to kKinds[1], true colour. The check of known types keeps the index within
    // 0 to 2.
    header.Kind = kKinds[(imageType & 7) - 1];
    if (colourMapType > 1) in.Fail("colour map type " + std::to_string(colourMapType) + " is not known");

    const bool depthOk =
        header.Kind == TTargaKind::ColourMapped ? (header.BitsPerPixel == 8 || header.BitsPerPixel == 16)
        : header.Kind == TTargaKind::Grey       ? (header.BitsPerPixel == 8 || header.BitsPerPixel == 16)
                                                : IsColourDepth(header.BitsPerPixel);
    if (!depthOk)
        in.Fail(std::to_string(header.BitsPerPixel) + " bits per pixel do not fit image type " +
                std::to_string(imageType));
    CheckPictureSize(header.Width, header.Height);

    // The ID field lies between the header and the colour map, so it has to be passed before any
    // map entry is read.
    in.Skip(idLength);
    // Rounded up to whole bytes: entries of 15 bits take (15 + 7) / 8 = 2.
    const size_t entryBytes = size_t(paletteBits + 7) / 8;
    if (colourMapType == 1 && header.Kind != TTargaKind::ColourMapped) {
        // True-colour and grey pictures may carry a map they do not use, of any entry size: step over it.
        in.Skip(size_t(paletteLength) * entryBytes);
    } else if (colourMapType == 1) {
        if (paletteBits != 8 && !IsColourDepth(paletteBits))
            in.Fail("colour map entries of " + std::to_string(paletteBits) + " bits are not known");
        palette.reserve(size_t(paletteLength));
        for (int i = 0; i < paletteLength; ++i) {
            // Colour-mapped pixels come out opaque, whatever the depth of the map.
            palette.push_back(ReadColour(in.Take(entryBytes), paletteBits) | 0xFF000000u);
        }
    }
    // Catches both a missing map and one that declares no entries.
    if (header.Kind == TTargaKind::ColourMapped && palette.empty())
        in.Fail("a colour-mapped picture has no colour map");
    return header;
}

// Turns the bytes of one pixel into a colour. It refers to the caller's header and palette, which
// must outlive it.
class TTargaPixelReader {
  public:
    TTargaPixelReader(const TTargaHeader& header, const std::vector<TColor32>& palette, int paletteFirst)
        : FHeader(header), FPalette(palette), FPaletteFirst(paletteFirst),
          FBytesPerPixel(size_t(header.BitsPerPixel + 7) / 8) {}

    size_t BytesPerPixel() const { return FBytesPerPixel; }

    TColor32 Read(TPictureBytes& in) const {
        const std::span<const uint8_t> b = in.Take(FBytesPerPixel);
        switch (FHeader.Kind) {
        case TTargaKind::Grey: // 16 bits: grey, then alpha
            return Color32(b[0], b[0], b[0], FHeader.BitsPerPixel == 16 ? b[1] : 255);
        // Pixels of 32 bits bring their own alpha; the other depths come out opaque.
        case TTargaKind::TrueColour:
            return FHeader.BitsPerPixel == 32 ? ReadColour(b, 32)
                                              : ReadColour(b, FHeader.BitsPerPixel) | 0xFF000000u;
        case TTargaKind::ColourMapped:
            break;
        }
        // Kept signed so that a value below the map's start can be refused: with paletteFirst 16,
        // pixel value 20 picks entry 4, while 10 gives -6 and fails.
        const int index = (FHeader.BitsPerPixel == 8 ? b[0] : b[0] | (b[1] << 8)) - FPaletteFirst;
        if (index < 0 || size_t(index) >= FPalette.size())
            in.Fail("a pixel uses colour " + std::to_string(index + FPaletteFirst) +
                    ", outside the colour map's " + std::to_string(FPalette.size()) + " entries from " +
                    std::to_string(FPaletteFirst));
        return FPalette[size_t(index)];
    }

  private:
    const TTargaHeader& FHeader;
    const std::vector<TColor32>& FPalette;
    int FPaletteFirst;
    size_t FBytesPerPixel;
};

// Pixels come in file order; the descriptor says at which corner that order starts.
class TTargaPixelSink {
  public:
    TTargaPixelSink(TBitmap32& bitmap, const TTargaHeader& header) : FBitmap(bitmap), FHeader(header) {}

    // Relies on Put not being given more than this count, or the unsigned subtraction would wrap.
    // The loop in DecodeTarga checks each packet against it first.
    size_t Left() const { return size_t(FHeader.Width) * size_t(FHeader.Height) - FWritten; }

    // The position follows from the number of pixels written so far, so a run can cross a row's
    // end. In a 4 x 3 picture stored from the bottom left, pixel number 6 is row 1, column 2 and
    // lands at x = 2, y = 3 - 1 - 1 = 1; stored from the right, x would be 1.
    void Put(TColor32 colour, size_t count) {
        for (size_t i = 0; i < count; ++i, ++FWritten) {
            const int row = int(FWritten / size_t(FHeader.Width));
            const int column = int(FWritten % size_t(FHeader.Width));
            const int y = FHeader.TopToBottom ? row : FHeader.Height - 1 - row;
            const int x = FHeader.RightToLeft ? FHeader.Width - 1 - column : column;
            FBitmap.SetPixel(x, y, colour);
        }
    }

  private:
    TBitmap32& FBitmap;
    const TTargaHeader& FHeader;
    size_t FWritten = 0;
};

} // namespace

TBitmap32 DecodeTarga(std::span<const uint8_t> data) {
    TPictureBytes in(data, "Targa");
    std::vector<TColor32> palette;
    int paletteFirst = 0;
    const TTargaHeader header = ReadHeader(in, palette, paletteFirst);
    const TTargaPixelReader pixels(header, palette, paletteFirst);

    // Refuse before allocating when the rest of the file cannot hold the declared pixels: at best one
    // run-length packet of (1 + pixel) bytes gives 128 pixels.
    const uint64_t pixelCount = uint64_t(header.Width) * uint64_t(header.Height);
    // The + 1 counts a packet for leftover bytes, so the limit errs on the high side: 10 bytes of
    // 24-bit data allow (10 / 4 + 1) * 128 = 384 pixels packed, but 10 / 3 = 3 plain. Files that
    // pass can still end early, and Take then fails.
    const uint64_t mostPixels = header.RunLength ? (in.Remaining() / (1 + pixels.BytesPerPixel()) + 1) * 128
                                                 : in.Remaining() / pixels.BytesPerPixel();
    if (pixelCount > mostPixels)
        in.Fail("the file is too short for its " + std::to_string(header.Width) + " x " +
                std::to_string(header.Height) + " pixels");

    TBitmap32 bitmap;
    bitmap.SetSize(header.Width, header.Height);
    TTargaPixelSink sink(bitmap, header);
    while (sink.Left() > 0) {
        if (!header.RunLength) {
            sink.Put(pixels.Read(in), 1);
            continue;
        }
        // Packets may run on from one row into the next, as older writers made them; never past the picture.
        const uint8_t packet = in.U8();
        // The low seven bits hold the count less one, so a packet has 1 to 128 pixels. 0x82 is one
        // colour used for three pixels, 0x02 is three colours in a row.
        const size_t count = size_t(packet & 0x7F) + 1;
        // Must precede Put, which does not check the count itself.
        if (count > sink.Left()) in.Fail("run-length data runs past the end of the picture");
        if (packet & 0x80) {
            sink.Put(pixels.Read(in), count);
        } else {
            for (size_t i = 0; i < count; ++i)
                sink.Put(pixels.Read(in), 1);
        }
    }
    return bitmap;
}

} // namespace lumora
