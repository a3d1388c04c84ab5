#include "pipeline/core/Orientation.h"

#include "pipeline/core/ParallelRows.h"

#include <algorithm>

namespace lumora {

namespace {

// Stored rows laid at a time when they become upright columns: each upright row then gets this many pixels
// side by side, and the stored rows read stay at hand while their columns are written one after another.
constexpr int kRowsAtATime = 32;

} // namespace

TUprightPlaces::TUprightPlaces(int storedWidth, int storedHeight, uint32_t orientation)
    : FStoredWidth(storedWidth), FStoredHeight(storedHeight), FSideways(orientation >= 5 && orientation <= 8) {
    const int64_t w = storedWidth, h = storedHeight;
    // Stored row 0 is seen as the top (1-4) or a side (5-8) of the upright picture; its column 0 as its left,
    // right, top or bottom. Sideways, an upright row is h pixels long.
    switch (orientation) {
    case 2: // mirrored left to right
        FStart = w - 1, FColumnStep = -1, FRowStep = w;
        break;
    case 3: // turned half way
        FStart = h * w - 1, FColumnStep = -1, FRowStep = -w;
        break;
    case 4: // mirrored top to bottom
        FStart = (h - 1) * w, FColumnStep = 1, FRowStep = -w;
        break;
    case 5: // mirrored along the diagonal
        FStart = 0, FColumnStep = h, FRowStep = 1;
        break;
    case 6: // stored turned a quarter left: turn right
        FStart = h - 1, FColumnStep = h, FRowStep = -1;
        break;
    case 7: // mirrored along the other diagonal
        FStart = w * h - 1, FColumnStep = -h, FRowStep = -1;
        break;
    case 8: // stored turned a quarter right: turn left
        FStart = (w - 1) * h, FColumnStep = -h, FRowStep = 1;
        break;
    default:
        FStart = 0, FColumnStep = 1, FRowStep = w;
    }
}

void TUprightPlaces::Place(const TColor32* rows, int first, int count, TBitmap32& upright) const {
    TColor32* bits = upright.Bits();
    const int width = FStoredWidth;
    if (!FSideways) {
        for (int y = 0; y < count; ++y) {
            const TColor32* row = rows + int64_t(y) * width;
            TColor32* out = bits + FStart + (first + y) * FRowStep;
            if (FColumnStep == 1)
                std::copy_n(row, width, out);
            else
                std::reverse_copy(row, row + width, out - (width - 1));
        }
        return;
    }
    // A stored row is an upright column: the stored rows go across, pixel by pixel along each upright row.
    for (int top = 0; top < count; top += kRowsAtATime) {
        const int end = std::min(count, top + kRowsAtATime);
        for (int x = 0; x < width; ++x) {
            TColor32* out = bits + FStart + x * FColumnStep + (first + top) * FRowStep;
            for (int y = top; y < end; ++y, out += FRowStep)
                *out = rows[int64_t(y) * width + x];
        }
    }
}

void TurnUpright(TBitmap32& picture, uint32_t orientation) {
    if (orientation < 2 || orientation > 8 || picture.Empty()) return;
    const TUprightPlaces places(picture.Width(), picture.Height(), orientation);
    TBitmap32 upright;
    upright.SetSizeForOverwrite(places.UprightWidth(), places.UprightHeight());
    const int threadCount = RowThreadCount(picture.Height(), int64_t(picture.Width()) * picture.Height());
    ForEachRowBand(picture.Height(), threadCount, [&](TRowBand band) {
        places.Place(picture.ScanLine(band.First), band.First, band.End - band.First, upright);
    });
    picture.SwapPixels(upright);
}

} // namespace lumora
