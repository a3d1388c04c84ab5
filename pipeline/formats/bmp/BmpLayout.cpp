#include "pipeline/formats/bmp/BmpLayout.h"

#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/PictureBytes.h"
#include "pipeline/formats/bmp/BmpRunLength.h"

#include <algorithm>
#include <optional>
#include <string>

namespace lumora {

namespace {

constexpr uint32_t kCoreHeader = 12;   // OS/2 1.x: 16-bit sides, 3-byte palette entries
constexpr uint32_t kInfoHeader = 40;   // Windows; 52 and 56 add masks, 108 and 124 colour spaces
constexpr uint32_t kLargestOs2Header = 64;

// Compression codes as the headers store them.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3; // Huffman 1D at one bit per pixel under OS/2
constexpr uint32_t kJpegOrRle24 = 4;
constexpr uint32_t kPng = 5;
constexpr uint32_t kAlphaBitFields = 6;

bool IsWindowsHeader(uint32_t size) {
    return size == kInfoHeader || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsOs2Header(uint32_t size) {
    return size == kCoreHeader || (size >= 16 && size <= kLargestOs2Header && !IsWindowsHeader(size));
}

// The fields every header kind shares. OS/2 2.x headers may stop after any field; the missing ones are zero.
struct TDeclared {
    uint32_t Compression = kRgb;
    uint32_t ColoursUsed = 0;
};

TDeclared ReadInfoHeader(TPictureBytes& in, TBmpLayout& layout) {
    const size_t headerAt = in.Position();
    layout.HeaderSize = in.U32LE();
    if (!IsOs2Header(layout.HeaderSize) && !IsWindowsHeader(layout.HeaderSize))
        in.Fail("an info header of " + std::to_string(layout.HeaderSize) + " bytes is not supported");
    if (in.Remaining() < layout.HeaderSize - 4) in.Fail("the file is cut short in its info header");

    uint32_t planes = 1;
    int64_t height = 0;
    TDeclared declared;
    if (layout.HeaderSize == kCoreHeader) {
        layout.Width = in.U16LE();
        height = in.U16LE();
        planes = in.U16LE();
        layout.BitCount = in.U16LE();
    } else {
        layout.Width = in.S32LE();
        height = in.S32LE();
        planes = in.U16LE();
        layout.BitCount = in.U16LE();
        const size_t fieldsLeft = headerAt + layout.HeaderSize - in.Position();
        if (fieldsLeft >= 4) declared.Compression = in.U32LE();
        if (fieldsLeft >= 20) {
            in.Skip(12); // image size, resolution
            declared.ColoursUsed = in.U32LE();
        }
    }
    if (planes != 1) in.Fail(std::to_string(planes) + " planes are not supported (1 is)");
    layout.TopDown = height < 0;
    layout.Height = height < 0 ? -height : height;
    return declared;
}

// Masks sit in the header from 52 bytes on, and after a 40-byte header when the compression asks for them.
void ReadMasks(TPictureBytes& in, size_t headerAt, uint32_t compression, TBmpLayout& layout) {
    const bool withAlpha = compression == kAlphaBitFields || layout.HeaderSize >= 56;
    if (layout.HeaderSize >= 52)
        in.Seek(headerAt + kInfoHeader);
    else
        in.Seek(headerAt + layout.HeaderSize);
    layout.Masks.Red = in.U32LE();
    layout.Masks.Green = in.U32LE();
    layout.Masks.Blue = in.U32LE();
    if (withAlpha) layout.Masks.Alpha = in.U32LE();
    if (layout.Masks.Red == 0 && layout.Masks.Green == 0 && layout.Masks.Blue == 0)
        in.Fail("its colour masks are all zero");
}

void ChooseEncoding(const TPictureBytes& in, uint32_t compression, TBmpLayout& layout) {
    const uint32_t bits = layout.BitCount;
    if ((compression == kJpegOrRle24 && bits != 24) || compression == kPng)
        in.Fail(std::string("it holds ") + (compression == kPng ? "PNG" : "JPEG") +
                " data, which a bitmap reader does not decode");
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        in.Fail(std::to_string(bits) + " bits per pixel are not supported");
    const bool bitFields = compression == kBitFields || compression == kAlphaBitFields;
    if (compression == kRgb) {
        layout.Encoding = TBmpEncoding::Uncompressed;
        layout.FourthByteIsAlpha = bits == 32 && layout.HeaderSize >= kInfoHeader;
    } else if (bitFields && (bits == 16 || bits == 32)) {
        layout.Encoding = TBmpEncoding::BitFields;
    } else if ((compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4) ||
               (compression == kJpegOrRle24 && bits == 24)) {
        layout.Encoding = TBmpEncoding::RunLength;
    } else {
        in.Fail("compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                " bits per pixel is not supported");
    }
}

// The palette follows the header and the masks: the declared count of entries, or what the bit depth
// needs. Only the entries a pixel can use are kept, and where the pixel data starts sooner (older OS/2
// writers), only those before it. Returns where the declared palette ends.
uint64_t ReadPalette(TPictureBytes& in, uint32_t coloursUsed, std::optional<uint64_t> pixelsAt,
                     TBmpLayout& layout) {
    const bool indexed = layout.BitCount <= 8;
    const uint64_t declared = coloursUsed == 0 && indexed ? 1u << layout.BitCount : coloursUsed;
    uint64_t count = indexed ? std::min<uint64_t>(declared, 1u << layout.BitCount) : 0;
    size_t entryBytes = layout.HeaderSize == kCoreHeader ? 3 : 4;
    if (pixelsAt && *pixelsAt > in.Position()) {
        const uint64_t room = *pixelsAt - in.Position();
        // Some OS/2 2.x writers kept the 3-byte entries of 1.x: the room before the pixels tells.
        if (layout.HeaderSize != kCoreHeader && !IsWindowsHeader(layout.HeaderSize) && room == count * 3)
            entryBytes = 3;
        count = std::min<uint64_t>(count, room / entryBytes);
    }
    const uint64_t end = in.Position() + declared * entryBytes;
    layout.Palette.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> entry = in.Take(entryBytes);
        layout.Palette.push_back(Color32(entry[2], entry[1], entry[0]));
    }
    return end;
}

void CheckPixelDataPresent(const TBmpLayout& layout, TPictureBytes& in) {
    if (layout.PixelsAt > in.Size()) in.Fail("the pixel data would start after the end of the file");
    in.Seek(size_t(layout.PixelsAt));
    if (layout.Encoding == TBmpEncoding::RunLength) {
        CheckRunLengthComplete(in, layout);
        return;
    }
    const uint64_t needed = BmpRowBytes(layout.Width, layout.BitCount) * uint64_t(layout.Height);
    if (needed > in.Remaining())
        in.Fail("the file is too short for its " + std::to_string(layout.Width) + " x " +
                std::to_string(layout.Height) + " pixels: they need " + std::to_string(needed) +
                " bytes from byte " + std::to_string(layout.PixelsAt) + " and the file has " +
                std::to_string(in.Size()));
}

// Reads the info header at the cursor onwards. pixelsAt is the file header's offset, when there is one.
TBmpLayout ReadFromInfoHeader(TPictureBytes& in, std::optional<uint64_t> pixelsAt, bool heightCountsMask,
                              std::optional<TDibSize> sizeWhenNone) {
    TBmpLayout layout;
    const size_t headerAt = in.Position();
    const TDeclared declared = ReadInfoHeader(in, layout);
    if (heightCountsMask) layout.Height /= 2;
    // A header of 0 x 0, or one whose height cannot hold a colour row beside the mask's (a height of 1),
    // declares no picture: an icon's directory still says which.
    if ((layout.Width == 0 || layout.Height == 0) && sizeWhenNone) {
        layout.Width = sizeWhenNone->Width;
        layout.Height = sizeWhenNone->Height;
    }
    ChooseEncoding(in, declared.Compression, layout);
    CheckPictureSize(layout.Width, layout.Height);
    if (layout.Width == 0 || layout.Height == 0)
        in.Fail("it declares " + std::to_string(layout.Width) + " x " + std::to_string(layout.Height) +
                " pixels");
    in.Seek(headerAt + layout.HeaderSize);
    if (layout.Encoding == TBmpEncoding::BitFields) ReadMasks(in, headerAt, declared.Compression, layout);
    const uint64_t paletteEnd = ReadPalette(in, declared.ColoursUsed, pixelsAt, layout);
    // Without a file header, or with an offset into the headers (a writer's mistake), the pixels follow the
    // palette.
    layout.PixelsAt = pixelsAt && *pixelsAt >= in.Position() ? *pixelsAt : paletteEnd;
    CheckPixelDataPresent(layout, in);
    return layout;
}

} // namespace

uint64_t BmpRowBytes(int64_t width, uint32_t bitCount) {
    return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

TBmpLayout ReadBmpLayout(std::span<const uint8_t> data) {
    TPictureBytes in(data, "BMP");
    if (in.U8() != 'B' || in.U8() != 'M') in.Fail("the file does not start with \"BM\"");
    in.Skip(8); // file size and reserved words
    const uint32_t pixelsAt = in.U32LE();
    return ReadFromInfoHeader(in, pixelsAt, false, std::nullopt);
}

TBmpLayout ReadDibLayout(std::span<const uint8_t> data, const char* formatName, bool heightCountsMask,
                         std::optional<TDibSize> sizeWhenNone) {
    TPictureBytes in(data, formatName);
    return ReadFromInfoHeader(in, std::nullopt, heightCountsMask, sizeWhenNone);
}

} // namespace lumora
