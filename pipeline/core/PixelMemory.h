#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora {

// What a new block of pixels holds: zeros, or whatever it held before, for a caller that writes every pixel
// before anything reads it.
enum class TPixelContents { Zeroed, Unspecified };

// The memory of pictures' pixels (32-bit words). A batch reads picture after picture of similar sizes, and a
// fresh block of a camera picture's size costs the system a page fault and a cleared page for every 2 MiB
// of it; so the last large blocks freed (one more than there are cores) are kept and handed to the next
// picture that fits one, or grown for one that does not.
// Returns null when there is no memory; capacity receives the block's size in pixels, at least count.
uint32_t* AllocatePixels(size_t count, TPixelContents contents, size_t& capacity);
// Gives back a block from AllocatePixels with its capacity; null is ignored.
void ReleasePixels(uint32_t* block, size_t capacity) noexcept;
// Returns the kept blocks to the system, for a program that stays open when its batch is done.
void FreeKeptPixels() noexcept;

} // namespace lumora
