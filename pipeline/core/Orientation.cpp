#include "pipeline/core/Orientation.h"

#include "pipeline/core/ParallelRows.h"

#include <algorithm>

namespace lumora {

namespace {

constexpr int kTileSize = 64;

// Where a pixel of the upright picture comes from in the stored one: the stored index of the upright
// picture's top-left pixel, and the steps from one upright column and one upright row to the next.
struct TStoredWalk {
    int64_t Start;
    int64_t ColumnStep;
    int64_t RowStep;
};

// For a stored picture of width w and height h. The stored row 0 is seen as the top (1-4) or a side (5-8)
// of the upright picture; its column 0 as its left, right, top or bottom.
TStoredWalk StoredWalkFor(uint32_t orientation, int64_t w, int64_t h) {
    switch (orientation) {
    case 2:
        return {w - 1, -1, w}; // mirrored left to right
    case 3:
        return {h * w - 1, -1, -w}; // turned half way
    case 4:
        return {(h - 1) * w, 1, -w}; // mirrored top to bottom
    case 5:
        return {0, w, 1}; // mirrored along the diagonal
    case 6:
        return {(h - 1) * w, -w, 1}; // stored turned a quarter left: turn right
    case 7:
        return {h * w - 1, -w, -1}; // mirrored along the other diagonal
    case 8:
        return {w - 1, w, -1}; // stored turned a quarter right: turn left
    default:
        return {0, 1, w};
    }
}

} // namespace

void TurnUpright(TBitmap32& picture, uint32_t orientation) {
    if (orientation < 2 || orientation > 8 || picture.Empty()) return;
    const int storedWidth = picture.Width(), storedHeight = picture.Height();
    const bool sideways = orientation >= 5;
    TBitmap32 upright;
    upright.SetSizeForOverwrite(sideways ? storedHeight : storedWidth, sideways ? storedWidth : storedHeight);

    const TStoredWalk walk = StoredWalkFor(orientation, storedWidth, storedHeight);
    const TColor32* stored = picture.Bits();
    const int width = upright.Width();
    const int threadCount = RowThreadCount(upright.Height(), int64_t(width) * upright.Height());
    ForEachRowBand(upright.Height(), threadCount, [&](TRowBand band) {
        // In tiles, so that a turn by a quarter, which reads the stored picture down its columns, still
        // reads each cache line of it while that line is at hand.
        for (int tileTop = band.First; tileTop < band.End; tileTop += kTileSize)
            for (int tileLeft = 0; tileLeft < width; tileLeft += kTileSize)
                for (int y = tileTop; y < std::min(tileTop + kTileSize, band.End); ++y) {
                    TColor32* row = upright.ScanLine(y);
                    int64_t from = walk.Start + walk.RowStep * y + walk.ColumnStep * tileLeft;
                    for (int x = tileLeft; x < std::min(tileLeft + kTileSize, width);
                         ++x, from += walk.ColumnStep)
                        row[x] = stored[from];
                }
    });

    picture.SwapPixels(upright);
}

} // namespace lumora
