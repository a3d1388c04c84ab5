#pragma once

#include <cstdint>
#include <span>

namespace lumora {

// The sizes a GIF declares before its first frame's pixel data: the logical screen, and where the first
// frame lies on it.
struct TGifLayout {
    uint32_t ScreenWidth = 0, ScreenHeight = 0;
    uint32_t FrameLeft = 0, FrameTop = 0, FrameWidth = 0, FrameHeight = 0;
};

// Reads the logical screen descriptor and walks the colour table and extension blocks up to the first image
// descriptor. Fails ("Cannot decode the GIF picture: ...") when the data ends or holds no frame before it.
TGifLayout ReadGifLayout(std::span<const uint8_t> data);

} // namespace lumora
