#include "pipeline/formats/web/GifLayout.h"

#include "pipeline/formats/PictureBytes.h"

namespace lumora {

namespace {

constexpr size_t kSignatureSize = 6; // "GIF87a" or "GIF89a"
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kImageIntroducer = 0x2C, kExtensionIntroducer = 0x21, kTrailer = 0x3B;

// A colour table of 2^(n+1) entries of three bytes follows a descriptor whose flags ask for one.
void SkipColourTable(TPictureBytes& bytes, uint8_t flags) {
    if (flags & kColourTableFlag) bytes.Skip(3 * (size_t(2) << (flags & 0x07)));
}

// An extension is its label and a chain of sub-blocks, each led by its size, ended by an empty one.
void SkipExtension(TPictureBytes& bytes) {
    bytes.Skip(1); // label
    while (const uint8_t size = bytes.U8())
        bytes.Skip(size);
}

} // namespace

TGifLayout ReadGifLayout(std::span<const uint8_t> data) {
    TPictureBytes bytes(data, "GIF");
    bytes.Skip(kSignatureSize);
    TGifLayout layout;
    layout.ScreenWidth = bytes.U16LE();
    layout.ScreenHeight = bytes.U16LE();
    const uint8_t screenFlags = bytes.U8();
    bytes.Skip(2); // background colour index, aspect ratio
    SkipColourTable(bytes, screenFlags);
    for (;;) {
        const uint8_t introducer = bytes.U8();
        if (introducer == kExtensionIntroducer) {
            SkipExtension(bytes);
            continue;
        }
        if (introducer == kTrailer) bytes.Fail("the file ends before its first frame");
        if (introducer != kImageIntroducer)
            bytes.Fail("an unknown block (" + std::to_string(introducer) + ") comes before the first frame");
        layout.FrameLeft = bytes.U16LE();
        layout.FrameTop = bytes.U16LE();
        layout.FrameWidth = bytes.U16LE();
        layout.FrameHeight = bytes.U16LE();
        return layout;
    }
}

} // namespace lumora
