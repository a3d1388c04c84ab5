#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lumora {

// What a GIF declares before its first frame's pixel data: the logical screen with its colour table and
// background, the transparent colour the first frame's graphic control asks for, where the first frame lies
// on the screen, its own colour table, and where its coded data begins.
struct TGifLayout {
    uint32_t ScreenWidth = 0, ScreenHeight = 0;
    // The screen's colour-table size field (2 << it entries), read even when no global table is present.
    uint8_t ScreenTableSizeField = 0;
    uint8_t BackgroundIndex = 0;
    std::span<const uint8_t> GlobalColours, LocalColours; // RGB triples; empty when absent
    std::optional<uint8_t> TransparentIndex;
    uint32_t FrameLeft = 0, FrameTop = 0, FrameWidth = 0, FrameHeight = 0;
    bool Interlaced = false;
    size_t ImageDataAt = 0; // the minimum code size byte, then the LZW data's sub-blocks
};

// Reads the logical screen descriptor and walks the colour table and extension blocks up to the first image
// descriptor and its colour table. Fails ("Cannot decode the GIF picture: ...") when the data ends or holds
// no frame before it.
TGifLayout ReadGifLayout(std::span<const uint8_t> data);

} // namespace lumora
