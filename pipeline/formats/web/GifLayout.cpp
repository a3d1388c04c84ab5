#include "pipeline/formats/web/GifLayout.h"

#include "pipeline/formats/PictureBytes.h"

namespace lumora {

namespace {

constexpr size_t kSignatureSize = 6; // "GIF87a" or "GIF89a"
constexpr uint8_t kColourTableFlag = 0x80, kInterlaceFlag = 0x40, kTableSizeBits = 0x07;
constexpr uint8_t kImageIntroducer = 0x2C, kExtensionIntroducer = 0x21, kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9, kTransparentFlag = 0x01;
constexpr size_t kGraphicControlSize = 4; // flags, delay (2 bytes), transparent index

// A colour table of 2^(n+1) entries of three bytes follows a descriptor whose flags ask for one.
std::span<const uint8_t> ReadColourTable(TPictureBytes& bytes, uint8_t flags) {
    if (!(flags & kColourTableFlag)) return {};
    return bytes.Take(3 * (size_t(2) << (flags & kTableSizeBits)));
}

void SkipSubBlocks(TPictureBytes& bytes) {
    while (const uint8_t size = bytes.U8())
        bytes.Skip(size);
}

// An extension is its label and a chain of sub-blocks, each led by its size, ended by an empty one. Of them
// only a graphic control matters here: the latest one before the frame says which colour is transparent.
void ReadExtension(TPictureBytes& bytes, TGifLayout& layout) {
    const uint8_t label = bytes.U8();
    if (label != kGraphicControlLabel) return SkipSubBlocks(bytes);
    const uint8_t size = bytes.U8();
    if (size == 0) return;
    const std::span<const uint8_t> control = bytes.Take(size);
    if (size >= kGraphicControlSize) {
        layout.TransparentIndex.reset();
        if (control[0] & kTransparentFlag) layout.TransparentIndex = control[3];
    }
    SkipSubBlocks(bytes);
}

} // namespace

TGifLayout ReadGifLayout(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "GIF");
    bytes.Skip(kSignatureSize);
    TGifLayout layout;
    layout.ScreenWidth = bytes.U16LE();
    layout.ScreenHeight = bytes.U16LE();
    const uint8_t screenFlags = bytes.U8();
    layout.ScreenTableSizeField = screenFlags & kTableSizeBits;
    layout.BackgroundIndex = bytes.U8();
    bytes.Skip(1); // aspect ratio
    layout.GlobalColours = ReadColourTable(bytes, screenFlags);
    for (;;) {
        const uint8_t introducer = bytes.U8();
        if (introducer == kExtensionIntroducer) {
            ReadExtension(bytes, layout);
            continue;
        }
        if (introducer == kTrailer) bytes.Fail("the file ends before its first frame");
        if (introducer != kImageIntroducer)
            bytes.Fail("an unknown block (" + std::to_string(introducer) + ") comes before the first frame");
        layout.FrameLeft = bytes.U16LE();
        layout.FrameTop = bytes.U16LE();
        layout.FrameWidth = bytes.U16LE();
        layout.FrameHeight = bytes.U16LE();
        const uint8_t frameFlags = bytes.U8();
        layout.Interlaced = frameFlags & kInterlaceFlag;
        layout.LocalColours = ReadColourTable(bytes, frameFlags);
        layout.ImageDataAt = bytes.Position();
        return layout;
    }
}

} // namespace lumora
